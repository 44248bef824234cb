#pragma once
// What every drawn component shares: enabled flag, sorting layer by name, order in layer and the
// mask interaction; and the global, ordered list of sorting layer names. The render system finds
// renderers on the active objects of the loaded scenes each frame and asks them for quads.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Bounds.h"
#include "engine/render/CameraView.h"
#include "engine/render/RenderQueue.h"

namespace engine {

// Sorting layers, drawn in list order ("Default" is always there, first unless placed otherwise).
class SortingLayers {
public:
    static void set(const std::vector<std::string>& names);
    static const std::vector<std::string>& names();
    // The layer's place in the list; an unknown name counts as "Default" (with a warning once).
    static int indexOf(const std::string& name);
    static bool has(const std::string& name);
};

enum class SpriteMaskInteraction { None, VisibleInsideMask, VisibleOutsideMask };

// Handed to renderers while a camera's frame is gathered.
struct RenderContext {
    RenderQueue& queue;
    const CameraView& view;
    // Screen pixels per world unit at this camera (text picks its glyph size from it).
    float pixelsPerUnit;
};

class Renderer : public Component {
public:
    const std::string& sortingLayerName() const { return sortingLayerName_; }
    void setSortingLayerName(const std::string& name);
    int sortingLayerIndex() const { return SortingLayers::indexOf(sortingLayerName_); }
    int sortingOrder() const { return sortingOrder_; }
    void setSortingOrder(int order);
    SpriteMaskInteraction maskInteraction() const { return maskInteraction_; }
    void setMaskInteraction(SpriteMaskInteraction m);

    // World-space box of what is drawn (computed without GL); empty at the position when nothing is.
    virtual Bounds bounds() const = 0;
    // Adds this renderer's quads for one camera.
    virtual void submit(RenderContext& ctx) = 0;
    // A texture whose pixels this renderer shows (drawn again when they change), or none.
    virtual std::shared_ptr<Texture> watchedTexture() const { return nullptr; }

    // The key the render system sorts by, sorting groups included.
    SortKey sortKey(const CameraView& view) const;

    void onEnable() override;
    void onDisable() override;

protected:
    Renderer() = default;
    Renderer(const Renderer&) = default;
    // Tells the render system the next frame must be drawn.
    void changed();
    DrawState baseState() const;

private:
    std::string sortingLayerName_ = "Default";
    int sortingOrder_ = 0;
    SpriteMaskInteraction maskInteraction_ = SpriteMaskInteraction::None;
};

}  // namespace engine
