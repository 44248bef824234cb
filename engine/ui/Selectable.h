#pragma once
// The base of every control: interactable or not (also through canvas groups), a look per state
// (normal, highlighted, pressed, selected, disabled) shown by tinting a target graphic or by
// swapping its sprite, and a place in keyboard and controller navigation.
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LocalRef.h"

namespace engine {

class Image;

struct ColorBlock {
    Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1.0f};
    Color pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1.0f};
    Color selectedColor{0.9607843f, 0.9607843f, 0.9607843f, 1.0f};
    Color disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f;
};

struct SpriteState {
    SpritePtr highlightedSprite, pressedSprite, selectedSprite, disabledSprite;
};

class Selectable;

struct Navigation {
    enum class Mode { None, Horizontal, Vertical, Automatic, Explicit };
    Mode mode = Mode::Automatic;
    Ref<Selectable> selectOnUp, selectOnDown, selectOnLeft, selectOnRight;  // explicit mode
};

class Selectable : public UiBehaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public IMoveHandler {
public:
    LUMORA_CLONEABLE(Selectable)
    enum class Transition { None, ColorTint, SpriteSwap };
    enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

    Selectable() = default;
    Selectable(const Selectable& o);
    ~Selectable() override;

    bool interactable() const { return interactable_; }
    void setInteractable(bool on);
    // Interactable and not under a canvas group that switches interaction off.
    bool isInteractable() const;

    Graphic* targetGraphic() const;
    void setTargetGraphic(Graphic* g);
    Image* image() const;  // the target graphic as an image, if it is one
    Transition transition() const { return transition_; }
    void setTransition(Transition t);
    const ColorBlock& colors() const { return colors_; }
    void setColors(const ColorBlock& c);
    const SpriteState& spriteState() const { return spriteState_; }
    void setSpriteState(const SpriteState& s);
    Navigation& navigation() { return navigation_; }

    SelectionState currentSelectionState() const;
    // Makes this control the event system's selection.
    void select();

    Selectable* findSelectable(glm::vec2 direction) const;
    Selectable* findSelectableOnLeft() const;
    Selectable* findSelectableOnRight() const;
    Selectable* findSelectableOnUp() const;
    Selectable* findSelectableOnDown() const;
    static std::vector<Selectable*> allSelectables();

    void onPointerDown(PointerEventData& e) override;
    void onPointerUp(PointerEventData& e) override;
    void onPointerEnter(PointerEventData& e) override;
    void onPointerExit(PointerEventData& e) override;
    void onSelect(BaseEventData& e) override;
    void onDeselect(BaseEventData& e) override;
    void onMove(AxisEventData& e) override;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    // A canvas group above switched interaction on or off.
    void onCanvasGroupChanged();

protected:
    virtual void doStateTransition(SelectionState state, bool instant);
    void evaluateAndTransition(bool instant);
    bool isPressed() const;
    bool isHighlighted() const;

    bool pointerInside_ = false;
    bool pointerDown_ = false;
    bool hasSelection_ = false;

private:
    bool interactable_ = true;
    LocalRef<Graphic> target_;
    bool targetSet_ = false;
    Transition transition_ = Transition::ColorTint;
    ColorBlock colors_;
    SpriteState spriteState_;
    SpritePtr normalSprite_;
    bool normalSpriteKnown_ = false;
    Navigation navigation_;
    SelectionState shown_ = SelectionState::Normal;
    bool groupsAllowed_ = true;
    bool registered_ = false;
};

}  // namespace engine
