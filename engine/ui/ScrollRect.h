#pragma once
// A scroll view: a content rectangle moved inside a viewport by dragging or the mouse wheel, with
// inertia after a flick, elastic or clamped edges, and the position as a fraction of the distance
// that can be scrolled (0 left or bottom, 1 right or top). The content may be laid out by a layout
// group or hold children placed by hand; only its rectangle counts.
#include <glm/glm.hpp>

#include "engine/core/Event.h"
#include "engine/render/Bounds.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventData.h"
#include "engine/ui/LocalRef.h"

namespace engine {

class ScrollRect : public UiBehaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    LUMORA_CLONEABLE(ScrollRect)
    enum class MovementType { Unrestricted, Elastic, Clamped };

    ScrollRect() = default;
    ScrollRect(const ScrollRect& o);

    RectTransform* content() const { return content_.get(gameObject()); }
    void setContent(RectTransform* c);
    // The visible area; none: the scroll view's own rectangle.
    RectTransform* viewport() const { return viewport_.get(gameObject()); }
    void setViewport(RectTransform* v);
    bool horizontal() const { return horizontal_; }
    void setHorizontal(bool on) { horizontal_ = on; }
    bool vertical() const { return vertical_; }
    void setVertical(bool on) { vertical_ = on; }
    MovementType movementType() const { return movementType_; }
    void setMovementType(MovementType m) { movementType_ = m; }
    float elasticity() const { return elasticity_; }
    void setElasticity(float e) { elasticity_ = e; }
    bool inertia() const { return inertia_; }
    void setInertia(bool on) { inertia_ = on; }
    // The share of the speed kept after one second.
    float decelerationRate() const { return decelerationRate_; }
    void setDecelerationRate(float r) { decelerationRate_ = r; }
    // Canvas units per wheel step.
    float scrollSensitivity() const { return scrollSensitivity_; }
    void setScrollSensitivity(float s) { scrollSensitivity_ = s; }

    glm::vec2 velocity() const { return velocity_; }
    void setVelocity(glm::vec2 v) { velocity_ = v; }
    void stopMovement() { velocity_ = glm::vec2(0.0f); }

    glm::vec2 normalizedPosition();
    void setNormalizedPosition(glm::vec2 p);
    float horizontalNormalizedPosition();
    void setHorizontalNormalizedPosition(float v) { setNormalizedPositionAxis(v, 0); }
    float verticalNormalizedPosition();
    void setVerticalNormalizedPosition(float v) { setNormalizedPositionAxis(v, 1); }

    Event<glm::vec2> onValueChanged;

    void onInitializePotentialDrag(PointerEventData& e) override;
    void onBeginDrag(PointerEventData& e) override;
    void onDrag(PointerEventData& e) override;
    void onEndDrag(PointerEventData& e) override;
    void onScroll(PointerEventData& e) override;

    void lateUpdate() override;
    void onEnable() override;
    void onDisable() override;

    bool dragging() const { return dragging_; }

private:
    RectTransform& viewRect() const;
    void updateBounds();
    glm::vec2 calculateOffset(glm::vec2 delta) const;
    void setContentAnchoredPosition(glm::vec2 p);
    void setNormalizedPositionAxis(float value, int axis);
    void notifyIfMoved();

    LocalRef<RectTransform> content_;
    LocalRef<RectTransform> viewport_;
    bool horizontal_ = true;
    bool vertical_ = true;
    MovementType movementType_ = MovementType::Elastic;
    float elasticity_ = 0.1f;
    bool inertia_ = true;
    float decelerationRate_ = 0.135f;
    float scrollSensitivity_ = 30.0f;

    glm::vec2 velocity_{0.0f};
    bool dragging_ = false;
    bool scrolling_ = false;
    glm::vec2 pointerStartLocal_{0.0f};
    glm::vec2 contentStartPosition_{0.0f};
    Bounds viewBounds_, contentBounds_;
    Bounds prevViewBounds_, prevContentBounds_;
    glm::vec2 prevPosition_{0.0f};
    bool havePrev_ = false;
    unsigned seenStamp_[4] = {~0u, ~0u, ~0u, ~0u};
};

}  // namespace engine
