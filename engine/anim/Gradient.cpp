/*
 * Samples a colour gradient from two separate key lists, one for colour and one for alpha, so the
 * two may change at different times. setKeys sorts both lists, and sampleKeys relies on that order
 * for its search. Times outside the keys take the nearest end key.
 */
#include "engine/anim/Gradient.h"

#include <algorithm>

namespace engine {

namespace {
template <class K, class V, class Get>
V sampleKeys(const std::vector<K>& keys, float t, Gradient::Mode mode, Get get, V fallback) {
    // With no keys the fallback applies; evaluate passes white and full alpha.
    if (keys.empty()) return fallback;
    if (t <= keys.front().time) return get(keys.front());
    if (t >= keys.back().time) return get(keys.back());
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (t > keys[i].time) continue;
        const K& a = keys[i - 1];
        const K& b = keys[i];
        // A fixed gradient takes the key ahead, so each colour holds up to its own time: with keys
        // at 0, 0.5 and 1, t = 0.3 gives the one at 0.5.
        if (mode == Gradient::Mode::Fixed) return get(b);
        float span = b.time - a.time;
        float k = span > 0.0f ? (t - a.time) / span : 1.0f;
        return get(a) + (get(b) - get(a)) * k;
    }
    return get(keys.back());
}

// Has just the arithmetic sampleKeys needs to blend, and leaves alpha out because that comes from
// its own keys.
struct Rgb {
    float r, g, b;
    Rgb operator+(const Rgb& o) const { return {r + o.r, g + o.g, b + o.b}; }
    Rgb operator-(const Rgb& o) const { return {r - o.r, g - o.g, b - o.b}; }
    Rgb operator*(float k) const { return {r * k, g * k, b * k}; }
};
}  // namespace

Gradient::Gradient(const Color& c) {
    setKeys({{c, 0.0f}, {c, 1.0f}}, {{c.a, 0.0f}, {c.a, 1.0f}});
}

Gradient::Gradient(const Color& from, const Color& to) {
    setKeys({{from, 0.0f}, {to, 1.0f}}, {{from.a, 0.0f}, {to.a, 1.0f}});
}

void Gradient::setKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas) {
    // Keys at the same time keep the caller's order. This allows a hard step: the first of the
    // pair ends one blend and the second starts the next.
    std::stable_sort(colors.begin(), colors.end(), [](auto& a, auto& b) { return a.time < b.time; });
    std::stable_sort(alphas.begin(), alphas.end(), [](auto& a, auto& b) { return a.time < b.time; });
    colors_ = std::move(colors);
    alphas_ = std::move(alphas);
}

Color Gradient::evaluate(float t) const {
    Rgb c = sampleKeys(colors_, t, mode, [](const GradientColorKey& k) { return Rgb{k.color.r, k.color.g, k.color.b}; },
                       Rgb{1, 1, 1});
    float a = sampleKeys(alphas_, t, mode, [](const GradientAlphaKey& k) { return k.alpha; }, 1.0f);
    return {c.r, c.g, c.b, a};
}

}  // namespace engine
