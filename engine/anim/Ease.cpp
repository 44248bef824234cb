/*
 * Computes easing curves from closed formulas and converts between curves and their names.
 * evaluateEase settles both ends first, then picks a formula by enum value; the bounce and elastic
 * families share helpers, with the In forms made by flipping the Out forms in both time and value.
 * The InOut forms join two halves at 0.5. Nothing is stored between calls, so a result depends on
 * the arguments alone.
 */
#include "engine/anim/Ease.h"

#include <array>
#include <cmath>

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979f;

// Four arcs of one parabola, each shifted and raised so that neighbours meet at 1. As n equals d *
// d, the first reaches 1 at t = 1/d; the second starts there at 0.25 + 0.75 = 1.
float outBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Penner's elastic with amplitude a and period p.
float outElastic(float t, float a, float p) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    float s;
    // asin needs an argument of at most 1, so a smaller amplitude is raised to 1, where the shift
    // is exactly a quarter period.
    if (a < 1.0f) {
        a = 1.0f;
        s = p / 4.0f;
    } else {
        // This shift makes the sine equal -1/a at t = 0, so the curve starts at a * (-1/a) + 1 = 0
        // whatever the amplitude. The period must be above zero, which the callers see to.
        s = p / (2.0f * kPi) * std::asin(1.0f / a);
    }
    return a * std::pow(2.0f, -10.0f * t) * std::sin((t - s) * 2.0f * kPi / p) + 1.0f;
}

float inElastic(float t, float a, float p) { return 1.0f - outElastic(1.0f - t, a, p); }

// Indexed by the value of Ease, so the order must match the enum exactly. A curve added there
// needs its name at the same position here.
constexpr std::array<const char*, 31> kNames = {
    "Linear",    "InQuad",    "OutQuad",    "InOutQuad",    "InCubic",   "OutCubic",   "InOutCubic",
    "InQuart",   "OutQuart",  "InOutQuart", "InQuint",      "OutQuint",  "InOutQuint", "InSine",
    "OutSine",   "InOutSine", "InExpo",     "OutExpo",      "InOutExpo", "InCirc",     "OutCirc",
    "InOutCirc", "InBack",    "OutBack",    "InOutBack",    "InElastic", "OutElastic", "InOutElastic",
    "InBounce",  "OutBounce", "InOutBounce",
};
}  // namespace

float evaluateEase(Ease ease, float t, const EaseParams& params) {
    // The ends are exact for every curve, so a finished tween lands on its end value.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    const float s = params.overshoot;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2.0f - t);
        // Each half is a scaled parabola: 0.25 gives 0.125 and 0.75 gives 0.875. The higher powers
        // work alike, with factors 4, 8 and 16 chosen so that both halves meet at 0.5.
        case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: {
            float u = 1.0f - t;
            return 1.0f - u * u * u;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4.0f * t * t * t;
            float u = 1.0f - t;
            return 1.0f - 4.0f * u * u * u;
        }
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: {
            float u = 1.0f - t;
            return 1.0f - u * u * u * u;
        }
        case Ease::InOutQuart: {
            if (t < 0.5f) return 8.0f * t * t * t * t;
            float u = 1.0f - t;
            return 1.0f - 8.0f * u * u * u * u;
        }
        case Ease::InQuint: return t * t * t * t * t;
        case Ease::OutQuint: {
            float u = 1.0f - t;
            return 1.0f - u * u * u * u * u;
        }
        case Ease::InOutQuint: {
            if (t < 0.5f) return 16.0f * t * t * t * t * t;
            float u = 1.0f - t;
            return 1.0f - 16.0f * u * u * u * u * u;
        }
        case Ease::InSine: return 1.0f - std::cos(t * kPi * 0.5f);
        case Ease::OutSine: return std::sin(t * kPi * 0.5f);
        case Ease::InOutSine: return 0.5f * (1.0f - std::cos(kPi * t));
        // The formula tends to 2^-10, about 0.001, near the start and not to 0; the early return
        // above supplies the exact zero.
        case Ease::InExpo: return std::pow(2.0f, 10.0f * t - 10.0f);
        case Ease::OutExpo: return 1.0f - std::pow(2.0f, -10.0f * t);
        case Ease::InOutExpo:
            return t < 0.5f ? 0.5f * std::pow(2.0f, 20.0f * t - 10.0f) : 1.0f - 0.5f * std::pow(2.0f, -20.0f * t + 10.0f);
        case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc: return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
        case Ease::InOutCirc:
            return t < 0.5f ? 0.5f * (1.0f - std::sqrt(1.0f - 4.0f * t * t))
                            : 0.5f * (std::sqrt(1.0f - (2.0f * t - 2.0f) * (2.0f * t - 2.0f)) + 1.0f);
        // Negative while t is below s / (s + 1), which is the pull backwards. With the default
        // overshoot, 0.5 gives about -0.088, and OutBack mirrors it at about 1.088.
        case Ease::InBack: return t * t * ((s + 1.0f) * t - s);
        case Ease::OutBack: {
            float u = t - 1.0f;
            return 1.0f + u * u * ((s + 1.0f) * u + s);
        }
        case Ease::InOutBack: {
            // Each half is scaled to half height, which would also halve the swing. The larger
            // overshoot makes up for it: with the default, the dip stays near 0.1, as in InBack.
            float s2 = s * 1.525f;
            if (t < 0.5f) {
                float u = 2.0f * t;
                return 0.5f * u * u * ((s2 + 1.0f) * u - s2);
            }
            float u = 2.0f * t - 2.0f;
            return 0.5f * (u * u * ((s2 + 1.0f) * u + s2) + 2.0f);
        }
        case Ease::InElastic: return inElastic(t, params.amplitude, params.period > 0.0f ? params.period : 0.3f);
        case Ease::OutElastic: return outElastic(t, params.amplitude, params.period > 0.0f ? params.period : 0.3f);
        case Ease::InOutElastic: {
            float p = params.period > 0.0f ? params.period : 0.45f;
            float a = params.amplitude;
            float sh = a < 1.0f ? p / 4.0f : p / (2.0f * kPi) * std::asin(1.0f / a);
            if (a < 1.0f) a = 1.0f;
            // Progress is remapped to -1..1, so the wave grows up to the middle and dies away
            // after it. At u = 0 the sine is -1/a, and both branches give 0.5.
            float u = 2.0f * t - 1.0f;
            float wave = std::sin((u - sh) * 2.0f * kPi / p);
            if (u < 0.0f) return -0.5f * a * std::pow(2.0f, 10.0f * u) * wave;
            return 0.5f * a * std::pow(2.0f, -10.0f * u) * wave + 1.0f;
        }
        case Ease::InBounce: return 1.0f - outBounce(1.0f - t);
        case Ease::OutBounce: return outBounce(t);
        case Ease::InOutBounce:
            // Each half runs the whole bounce at double speed and half height, the first one
            // flipped. At 0.5 outBounce receives 0, so the halves join at 0.5.
            return t < 0.5f ? 0.5f * (1.0f - outBounce(1.0f - 2.0f * t)) : 0.5f * (1.0f + outBounce(2.0f * t - 1.0f));
    }
    // Reached by a value outside the enum, which then moves linearly; easeName falls back to the
    // same curve.
    return t;
}

std::string easeName(Ease ease) {
    auto i = static_cast<std::size_t>(ease);
    return i < kNames.size() ? kNames[i] : "Linear";
}

// The match is exact, including case. On failure out keeps its old value, so a caller can preset a
// default.
bool easeFromName(const std::string& name, Ease& out) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (name == kNames[i]) {
            out = static_cast<Ease>(i);
            return true;
        }
    return false;
}

}  // namespace engine
