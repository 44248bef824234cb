/*
 * Keeps one table for the whole process that maps a type name and a property name to functions
 * that find the component, read a float and write it. The table starts with the transform and
 * "active" entries, and the first find() adds the colour and alpha types. A caller looks up an
 * entry once and can keep the pointer, since map entries do not move when others are added. The
 * table has no lock, so adding and finding from several threads at once needs one outside.
 */
#include "engine/anim/AnimatedProperty.h"

#include <map>
#include <utility>

#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {
using Registry = std::map<std::pair<std::string, std::string>, FloatProperty>;

// Makes three entries from one vector property, so "localPosition" becomes "localPosition.x", ".y"
// and ".z". get and set are pointers to member functions of Transform.
template <class Get, class Set>
void addAxes(Registry& r, const std::string& base, Get get, Set set) {
    const char* axes[3] = {".x", ".y", ".z"};
    for (int i = 0; i < 3; ++i)
        r[{"Transform", base + axes[i]}] = {
            [](GameObject& g) -> Component* { return &g.transform(); },
            [get, i](Component& c) { return (static_cast<Transform&>(c).*get)()[i]; },
            [get, set, i](Component& c, float v) {
                auto& t = static_cast<Transform&>(c);
                // The transform takes whole vectors only, so the other two axes are read and
                // written back. Writing 5 to ".y" of (1, 2, 3) gives (1, 5, 3).
                glm::vec3 cur = (t.*get)();
                cur[i] = v;
                (t.*set)(cur);
            }};
}

// Built on first use, so add() works even when it is called while other global objects are still
// being set up.
Registry& registry() {
    static Registry r = [] {
        Registry b;
        addAxes(b, "localPosition", &Transform::localPosition, &Transform::setLocalPosition);
        addAxes(b, "localScale", &Transform::localScale, &Transform::setLocalScale);
        addAxes(b, "localEulerAngles", &Transform::localEulerAngles, &Transform::setLocalEulerAngles);
        // The object's own on/off switch, driven through its transform (every object has one).
        b[{"GameObject", "active"}] = {
            [](GameObject& g) -> Component* { return &g.transform(); },
            [](Component& c) { return c.gameObject().activeSelf() ? 1.0f : 0.0f; },
            [](Component& c, float v) { c.gameObject().setActive(v > 0.5f); }};
        return b;
    }();
    return r;
}
// The drawn types of the render and UI layers, by the names clips use for them.
void addStandardTypes() {
    // Runs once, from the first find(). An entry added earlier under one of these names is
    // replaced then.
    static bool done = false;
    if (done) return;
    done = true;
    AnimatedProperties::addColor<SpriteRenderer>("SpriteRenderer");
    AnimatedProperties::addColor<WorldText>("WorldText");
    AnimatedProperties::addColor<Graphic>("Graphic");
    AnimatedProperties::addColor<Image>("Image");
    AnimatedProperties::addColor<Text>("Text");
    AnimatedProperties::addAlpha<CanvasGroup>("CanvasGroup");
}
}  // namespace

// Adding a known pair replaces its functions in place, and pointers handed out before then see the
// new ones.
void AnimatedProperties::add(const std::string& type, const std::string& property, FloatProperty p) {
    registry()[{type, property}] = std::move(p);
}

// Returns null for a pair that nobody has added.
const FloatProperty* AnimatedProperties::find(const std::string& type, const std::string& property) {
    addStandardTypes();
    auto& r = registry();
    auto it = r.find({type, property});
    return it == r.end() ? nullptr : &it->second;
}

}  // namespace engine
