#pragma once
// A colour gradient over 0..1: colour keys and alpha keys, blended or held (particle colour over
// life, line colours, pencil colours).
#include <vector>

#include "engine/render/Color.h"

namespace engine {

struct GradientColorKey {
    Color color;  // alpha ignored
    float time = 0.0f;
};

struct GradientAlphaKey {
    float alpha = 1.0f;
    float time = 0.0f;
};

class Gradient {
public:
    enum class Mode { Blend, Fixed };

    Gradient() = default;
    // One colour throughout.
    explicit Gradient(const Color& c);
    // From one colour (alpha included) to another.
    Gradient(const Color& from, const Color& to);
    void setKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas);
    const std::vector<GradientColorKey>& colorKeys() const { return colors_; }
    const std::vector<GradientAlphaKey>& alphaKeys() const { return alphas_; }
    Mode mode = Mode::Blend;

    Color evaluate(float t) const;

private:
    std::vector<GradientColorKey> colors_{{Color::white(), 0.0f}, {Color::white(), 1.0f}};
    std::vector<GradientAlphaKey> alphas_{{1.0f, 0.0f}, {1.0f, 1.0f}};
};

}  // namespace engine
