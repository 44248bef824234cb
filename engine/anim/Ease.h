#pragma once
// Easing curves: map a tween's progress (0..1) to the share of the way covered. Back and elastic
// overshoot, so results may leave 0..1 in the middle; every curve gives 0 at 0 and 1 at 1.
#include <functional>
#include <string>

namespace engine {

enum class Ease {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InSine, OutSine, InOutSine,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

// The ease a tween gets when the caller names none. Our screens were tuned with quadratic ease-out,
// so that is the project's default everywhere a movement does not say otherwise.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// Shape parameters of back and elastic; the defaults give the usual curves.
struct EaseParams {
    float overshoot = 1.70158f;  // back: how far it swings past
    float amplitude = 1.0f;      // elastic: at least 1
    float period = 0.0f;         // elastic: 0 means 0.3 (0.45 for in-out)
};

float evaluateEase(Ease ease, float t, const EaseParams& params = {});

// "OutQuad", "InOutBack", ... and back; none for an unknown name.
std::string easeName(Ease ease);
bool easeFromName(const std::string& name, Ease& out);

// A custom ease (an evaluated curve, say) from progress to share of the way.
using EaseFunction = std::function<float(float)>;

}  // namespace engine
