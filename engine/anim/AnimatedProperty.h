#pragma once
// The properties a clip can drive, by component type name and property name, as clips name them:
// ("Transform", "localPosition.x"), ("GameObject", "active"), ("SpriteRenderer", "color.a"). Built
// in: the transform's, the object's, and the colours of "SpriteRenderer", "WorldText", "Image",
// "Text" and "Graphic" and the "alpha" of "CanvasGroup". Another type with a colour or an alpha
// adds its own once (addColor / addAlpha).
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/render/Color.h"

namespace engine {

struct FloatProperty {
    // The component on an object that carries the property; none when the object has none.
    std::function<Component*(GameObject&)> find;
    std::function<float(Component&)> get;
    std::function<void(Component&, float)> set;
};

class AnimatedProperties {
public:
    static void add(const std::string& type, const std::string& property, FloatProperty p);
    static const FloatProperty* find(const std::string& type, const std::string& property);

    // "color.r", "color.g", "color.b", "color.a" of a type with color()/setColor(Color).
    template <class T>
    static void addColor(const std::string& type);
    // "alpha" of a type with alpha()/setAlpha(float) (canvas groups).
    template <class T>
    static void addAlpha(const std::string& type);
};

template <class T>
void AnimatedProperties::addColor(const std::string& type) {
    const char* names[4] = {"color.r", "color.g", "color.b", "color.a"};
    for (int i = 0; i < 4; ++i) {
        add(type, names[i],
            {[](GameObject& g) -> Component* { return g.get<T>(); },
             [i](Component& c) {
                 Color col = static_cast<T&>(c).color();
                 return i == 0 ? col.r : i == 1 ? col.g : i == 2 ? col.b : col.a;
             },
             [i](Component& c, float v) {
                 T& t = static_cast<T&>(c);
                 Color col = t.color();
                 (i == 0 ? col.r : i == 1 ? col.g : i == 2 ? col.b : col.a) = v;
                 t.setColor(col);
             }});
    }
}

template <class T>
void AnimatedProperties::addAlpha(const std::string& type) {
    add(type, "alpha",
        {[](GameObject& g) -> Component* { return g.get<T>(); },
         [](Component& c) { return static_cast<float>(static_cast<T&>(c).alpha()); },
         [](Component& c, float v) { static_cast<T&>(c).setAlpha(v); }});
}

}  // namespace engine
