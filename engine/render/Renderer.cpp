/*
 * Keeps the global list of sorting layer names and turns a renderer's settings, together with the
 * sorting groups above it, into the sort key and draw state used when a frame is drawn. Setters
 * only store a value and mark the frame dirty; keys are worked out afresh from the object
 * hierarchy on each request, so nothing here has to be kept in step when an object moves or gets a
 * new parent.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <set>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SortingGroup.h"

namespace engine {

namespace {
std::vector<std::string>& layerNames() {
    static std::vector<std::string> names{"Default"};
    return names;
}
}  // namespace

// The fallback in indexOf() needs "Default" to be in the list, so it is put in front when the
// caller left it out: {"Back", "Front"} becomes {"Default", "Back", "Front"}, with "Back" at index
// 1.
void SortingLayers::set(const std::vector<std::string>& names) {
    auto& list = layerNames();
    list = names;
    if (std::find(list.begin(), list.end(), "Default") == list.end()) list.insert(list.begin(), "Default");
    RenderSystem::markDirty();
}

const std::vector<std::string>& SortingLayers::names() { return layerNames(); }

bool SortingLayers::has(const std::string& name) {
    const auto& list = layerNames();
    return std::find(list.begin(), list.end(), name) != list.end();
}

int SortingLayers::indexOf(const std::string& name) {
    const auto& list = layerNames();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == name) return static_cast<int>(i);
    // The insert succeeds only the first time a name is seen, so a name looked up every frame
    // warns once. The call below cannot recurse further, because "Default" is in the list.
    static std::set<std::string> warned;
    if (warned.insert(name).second) warning("Sorting layer \"" + name + "\" does not exist; drawn as \"Default\"");
    return indexOf("Default");
}

void Renderer::setSortingLayerName(const std::string& name) {
    // An unchanged value returns early, so setting the same name every frame does not force a
    // redraw.
    if (name == sortingLayerName_) return;
    sortingLayerName_ = name;
    changed();
}

void Renderer::setSortingOrder(int order) {
    if (order == sortingOrder_) return;
    sortingOrder_ = order;
    changed();
}

void Renderer::setMaskInteraction(SpriteMaskInteraction m) {
    if (m == maskInteraction_) return;
    maskInteraction_ = m;
    changed();
}

// Enabling or disabling alters which renderers are gathered, so the cached list must be dropped as
// well; the other settings need only a redraw.
void Renderer::onEnable() { RenderSystem::markStructureChanged(); }
void Renderer::onDisable() { RenderSystem::markStructureChanged(); }
void Renderer::changed() { RenderSystem::markDirty(); }

DrawState Renderer::baseState() const {
    DrawState s;
    switch (maskInteraction_) {
        case SpriteMaskInteraction::None: s.stencilTest = StencilTest::Off; break;
        case SpriteMaskInteraction::VisibleInsideMask: s.stencilTest = StencilTest::Inside; break;
        case SpriteMaskInteraction::VisibleOutsideMask: s.stencilTest = StencilTest::Outside; break;
    }
    return s;
}

SortKey Renderer::sortKey(const CameraView& view) const {
    // Groups from the outermost in.
    SortingGroup* chain[SortKey::kMaxLevels - 1];
    // One slot fewer than the key has levels, because the renderer's own entry takes the last one.
    int n = 0;
    // Starts at the renderer's own object, so a group beside the renderer counts too.
    for (const GameObject* g = &gameObject(); g; g = g->parent()) {
        SortingGroup* group = g->get<SortingGroup>();
        if (group && group->enabled()) {
            if (n < SortKey::kMaxLevels - 1) chain[n++] = group;
            else chain[n - 1] = group;  // deeper nesting: the outermost groups count
        }
    }
    SortKey key;
    key.count = 0;
    // The chain was filled from the inside out, so it is read backwards to put the outermost group
    // first.
    for (int i = n - 1; i >= 0; --i) {
        SortingGroup* group = chain[i];
        key.levels[static_cast<std::size_t>(key.count++)] = {SortingLayers::indexOf(group->sortingLayerName()),
                                                             group->sortingOrder(),
                                                             view.depthOf(group->transform().position()), group->id()};
    }
    key.levels[static_cast<std::size_t>(key.count++)] = {sortingLayerIndex(), sortingOrder_,
                                                         view.depthOf(transform().position()), 0};
    return key;
}

// ---------------------------------------------------------------------------------------------

namespace {
// Starts at 1, since a renderer's own level in the key carries 0 in the place of a group id.
std::uint32_t g_nextGroupId = 1;
}

SortingGroup::SortingGroup() : id_(g_nextGroupId++) {}
// A copy takes a fresh id; with a shared one, two groups of equal layer, order and depth would
// give identical levels in the key.
SortingGroup::SortingGroup(const SortingGroup& other)
    : Component(other), sortingLayerName_(other.sortingLayerName_), sortingOrder_(other.sortingOrder_),
      id_(g_nextGroupId++) {}

void SortingGroup::setSortingLayerName(const std::string& name) {
    sortingLayerName_ = name;
    RenderSystem::markDirty();
}

void SortingGroup::setSortingOrder(int order) {
    sortingOrder_ = order;
    RenderSystem::markDirty();
}

// Groups are not in the render system's gathered lists; sortKey() looks them up, so a redraw is
// enough.
void SortingGroup::onEnable() { RenderSystem::markDirty(); }
void SortingGroup::onDisable() { RenderSystem::markDirty(); }

}  // namespace engine
