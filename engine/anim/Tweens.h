#pragma once
// The tween shortcuts: transforms, any value through a getter and setter, shakes and punches, and
// fades and colours of anything that has a colour or an alpha. Each shortcut on a component is tied
// to it (kill(component) finds it, and it dies with the component). Unless set otherwise a tween
// uses the project's default ease (kDefaultEase); shakes and punches run linearly through their
// own wave.
#include <functional>
#include <type_traits>

#include <glm/glm.hpp>

#include "engine/anim/Tween.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/render/Color.h"

namespace engine::tween {

// --- any value ---
Tween to(std::function<float()> get, std::function<void(float)> set, float end, float duration);
Tween to(std::function<glm::vec2()> get, std::function<void(glm::vec2)> set, glm::vec2 end, float duration);
Tween to(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set, glm::vec3 end, float duration);
Tween to(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration);
// A value of its own from one number to another; onValue gets each step.
Tween value(float from, float to, float duration, std::function<void(float)> onValue);

// --- transforms (world position unless "local") ---
Tween move(Transform& t, glm::vec3 end, float duration);
Tween moveX(Transform& t, float end, float duration);
Tween moveY(Transform& t, float end, float duration);
Tween moveZ(Transform& t, float end, float duration);
Tween localMove(Transform& t, glm::vec3 end, float duration);
Tween localMoveX(Transform& t, float end, float duration);
Tween localMoveY(Transform& t, float end, float duration);
Tween localMoveZ(Transform& t, float end, float duration);

enum class RotateMode {
    Fast,           // the shortest way to the end angles
    FastBeyond360,  // through every degree given (a 360 about z turns once: endless spins)
};
// Euler angles in degrees.
Tween rotate(Transform& t, glm::vec3 endAngles, float duration, RotateMode mode = RotateMode::Fast);
Tween localRotate(Transform& t, glm::vec3 endAngles, float duration, RotateMode mode = RotateMode::Fast);
// Spins about z by the given degrees from wherever it is (relative; loop it for endless turns).
Tween spinZ(Transform& t, float degrees, float duration);

Tween scale(Transform& t, glm::vec3 end, float duration);
Tween scale(Transform& t, float end, float duration);
Tween scaleX(Transform& t, float end, float duration);
Tween scaleY(Transform& t, float end, float duration);
Tween scaleZ(Transform& t, float end, float duration);

// Shakes: random offsets that swing about the start and end on it. vibrato: swings per second;
// randomness: how far (0-180 degrees) each swing's direction may wander from the opposite of the
// last; fadeOut: swings shrink towards the end.
struct ShakeParams {
    int vibrato = 10;
    float randomness = 90.0f;
    bool fadeOut = true;
};
Tween shakePosition(Transform& t, float duration, glm::vec3 strength, ShakeParams p = {});
Tween shakePosition(Transform& t, float duration, float strength, ShakeParams p = {});
Tween shakeScale(Transform& t, float duration, glm::vec3 strength, ShakeParams p = {});
Tween shakeScale(Transform& t, float duration, float strength, ShakeParams p = {});
Tween shakeRotation(Transform& t, float duration, glm::vec3 strength, ShakeParams p = {});
// The same on any value.
Tween shake(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set, float duration, glm::vec3 strength,
            ShakeParams p = {});

// Punches: a push towards the punch that springs back and settles on the start. vibrato:
// swings over the whole punch; elasticity (0-1): how far it swings back past the start.
Tween punchPosition(Transform& t, glm::vec3 punch, float duration, int vibrato = 10, float elasticity = 1.0f);
Tween punchScale(Transform& t, glm::vec3 punch, float duration, int vibrato = 10, float elasticity = 1.0f);
Tween punchRotation(Transform& t, glm::vec3 punch, float duration, int vibrato = 10, float elasticity = 1.0f);
Tween punch(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set, glm::vec3 punch, float duration,
            int vibrato = 10, float elasticity = 1.0f);

// --- anything with a colour, an alpha or an anchored position ---
// Works on every component that has `alpha()`/`setAlpha(float)` (canvas groups), or
// `color()`/`setColor(Color)` (sprites, images, texts), or `anchoredPosition()`/
// `setAnchoredPosition(vec2)` (rect transforms).
template <class T>
concept HasAlpha = requires(T& t) {
    { t.alpha() } -> std::convertible_to<float>;
    t.setAlpha(1.0f);
};
template <class T>
concept HasColor = requires(T& t) {
    { t.color() } -> std::convertible_to<Color>;
    t.setColor(Color{});
};
template <class T>
concept HasAnchoredPosition = requires(T& t) {
    { t.anchoredPosition() } -> std::convertible_to<glm::vec2>;
    t.setAnchoredPosition(glm::vec2{});
};

namespace detail {
template <class T>
Tween tied(Tween tw, T& target) {
    if constexpr (std::is_base_of_v<Component, T>) {
        if (tw.core()) tweening::bindToComponent(*tw.core(), target);
    } else {
        tw.setTarget(&target);
    }
    return tw;
}
}  // namespace detail

// The alpha of a canvas group, or the colour's alpha of a sprite, image or text.
template <class T>
    requires HasAlpha<T> || HasColor<T>
Tween fade(T& target, float alpha, float duration) {
    T* p = &target;
    if constexpr (HasAlpha<T>) {
        return detail::tied(to([p] { return static_cast<float>(p->alpha()); }, [p](float a) { p->setAlpha(a); },
                               alpha, duration),
                            target);
    } else {
        return detail::tied(to([p] { return static_cast<float>(Color(p->color()).a); },
                               [p](float a) {
                                   Color c = p->color();
                                   c.a = a;
                                   p->setColor(c);
                               },
                               alpha, duration),
                            target);
    }
}

template <class T>
    requires HasColor<T>
Tween color(T& target, Color end, float duration) {
    T* p = &target;
    return detail::tied(to([p] { return Color(p->color()); }, [p](Color c) { p->setColor(c); }, end, duration),
                        target);
}

template <class T>
    requires HasAnchoredPosition<T>
Tween anchorMove(T& target, glm::vec2 end, float duration) {
    T* p = &target;
    return detail::tied(to([p] { return glm::vec2(p->anchoredPosition()); },
                           [p](glm::vec2 v) { p->setAnchoredPosition(v); }, end, duration),
                        target);
}

template <class T>
    requires HasAnchoredPosition<T>
Tween anchorMoveX(T& target, float end, float duration) {
    T* p = &target;
    return detail::tied(to([p] { return glm::vec2(p->anchoredPosition()).x; },
                           [p](float x) {
                               glm::vec2 v = p->anchoredPosition();
                               v.x = x;
                               p->setAnchoredPosition(v);
                           },
                           end, duration),
                        target);
}

template <class T>
    requires HasAnchoredPosition<T>
Tween anchorMoveY(T& target, float end, float duration) {
    T* p = &target;
    return detail::tied(to([p] { return glm::vec2(p->anchoredPosition()).y; },
                           [p](float y) {
                               glm::vec2 v = p->anchoredPosition();
                               v.y = y;
                               p->setAnchoredPosition(v);
                           },
                           end, duration),
                        target);
}

}  // namespace engine::tween
