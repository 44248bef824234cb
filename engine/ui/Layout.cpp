/*
 * Computes layout for a tree of objects, one axis at a time: sizes are gathered from the children
 * up, then rectangles are set from the parents down. The horizontal axis is finished first, so
 * vertical sizes can depend on final widths, as wrapped text does. LayoutUtility answers size
 * queries from an object's layout elements, and LayoutRebuilder starts the passes or marks them as
 * due.
 */
#include "engine/ui/Layout.h"

#include <algorithm>
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

bool usable(const Component& c) { return !c.isDestroyed() && c.isActiveAndEnabled(); }

// The highest priority wins, and among equals the larger value. A negative value means no opinion
// and leaves best untouched: 50 at priority 0, -1 at priority 1 and 80 at priority 0 give 80. If
// nobody answers, fallback is returned.
float property(const RectTransform& rect, const std::function<float(const ILayoutElement&)>& get, float fallback) {
    float value = fallback;
    int best = -1000000;
    for (auto& comp : rect.gameObject().components()) {
        auto* e = dynamic_cast<ILayoutElement*>(comp.get());
        if (!e || !usable(*comp)) continue;
        int priority = e->layoutPriority();
        if (priority < best) continue;
        float v = get(*e);
        if (v < 0.0f) continue;
        if (priority > best) {
            value = v;
            best = priority;
        } else if (v > value) {
            value = v;
        }
    }
    return value;
}

template <class F>
void postOrder(GameObject& g, F&& f) {
    if (!g.activeSelf() || g.isDestroyed()) return;
    // A copy of the list, so callbacks that add or remove children do not upset the loop.
    auto kids = g.children();
    for (auto& k : kids) postOrder(*k, f);
    f(g);
}

template <class F>
void preOrder(GameObject& g, F&& f) {
    if (!g.activeSelf() || g.isDestroyed()) return;
    f(g);
    auto kids = g.children();
    for (auto& k : kids) preOrder(*k, f);
}

void calcInputs(GameObject& g, int axis) {
    auto comps = g.components();
    for (auto& c : comps)
        if (auto* e = dynamic_cast<ILayoutElement*>(c.get()))
            if (usable(*c)) {
                if (axis == 0)
                    e->calculateLayoutInputHorizontal();
                else
                    e->calculateLayoutInputVertical();
            }
}

void setLayout(GameObject& g, int axis) {
    auto comps = g.components();
    // A fitter sizes its object before the object's group places children in it.
    for (int pass = 0; pass < 2; ++pass)
        for (auto& c : comps) {
            auto* ctl = dynamic_cast<ILayoutController*>(c.get());
            if (!ctl || !usable(*c)) continue;
            // Pass 0 takes the self controllers, pass 1 the others.
            bool self = dynamic_cast<ILayoutSelfController*>(c.get()) != nullptr;
            if (self != (pass == 0)) continue;
            if (axis == 0)
                ctl->setLayoutHorizontal();
            else
                ctl->setLayoutVertical();
        }
}

// The four walks depend on this order: each set walk uses the inputs gathered just before it.
void rebuild(GameObject& root) {
    postOrder(root, [](GameObject& g) { calcInputs(g, 0); });
    preOrder(root, [](GameObject& g) { setLayout(g, 0); });
    postOrder(root, [](GameObject& g) { calcInputs(g, 1); });
    preOrder(root, [](GameObject& g) { setLayout(g, 1); });
}

}  // namespace

float LayoutUtility::minSize(const RectTransform& rect, int axis) {
    return axis == 0 ? property(rect, [](const ILayoutElement& e) { return e.minWidth(); }, 0.0f)
                     : property(rect, [](const ILayoutElement& e) { return e.minHeight(); }, 0.0f);
}

// Never below the minimum: minimum 100 with preferred 60 gives 100.
float LayoutUtility::preferredSize(const RectTransform& rect, int axis) {
    if (axis == 0)
        return std::max(property(rect, [](const ILayoutElement& e) { return e.minWidth(); }, 0.0f),
                        property(rect, [](const ILayoutElement& e) { return e.preferredWidth(); }, 0.0f));
    return std::max(property(rect, [](const ILayoutElement& e) { return e.minHeight(); }, 0.0f),
                    property(rect, [](const ILayoutElement& e) { return e.preferredHeight(); }, 0.0f));
}

float LayoutUtility::flexibleSize(const RectTransform& rect, int axis) {
    return axis == 0 ? property(rect, [](const ILayoutElement& e) { return e.flexibleWidth(); }, 0.0f)
                     : property(rect, [](const ILayoutElement& e) { return e.flexibleHeight(); }, 0.0f);
}

void LayoutRebuilder::rebuildAll() {
    // Collected before any rebuild, so layout code that changes the canvases cannot disturb the
    // loop.
    std::vector<Canvas*> roots;
    for (Canvas* c : UiSystem::canvasesInDrawOrder())
        if (c->isRootCanvas()) roots.push_back(c);
    for (Canvas* c : roots) rebuild(c->gameObject());
}

void LayoutRebuilder::forceRebuildLayoutImmediate(RectTransform& root) { rebuild(root.gameObject()); }

// The argument is ignored: the mark is not tied to one rectangle.
void LayoutRebuilder::markLayoutForRebuild(RectTransform&) { UiSystem::markLayoutDirty(); }

}  // namespace engine
