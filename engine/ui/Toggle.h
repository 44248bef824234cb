#pragma once
// An on/off control (a tick box, a tab) with a graphic shown when on; toggles in a group behave
// as radio buttons.
#include <vector>

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    LUMORA_CLONEABLE(Toggle)
    Toggle() = default;
    Toggle(const Toggle& o);
    ~Toggle() override;

    bool isOn() const { return isOn_; }
    // Changes the state and tells the listeners (when it changed).
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on);

    ToggleGroup* group() const { return group_.get(); }
    void setGroup(ToggleGroup* g);

    // The graphic shown while on (the check mark).
    Graphic* graphic() const { return graphic_.get(gameObject()); }
    void setGraphic(Graphic* g);

    Event<bool> onValueChanged;

    void onPointerClick(PointerEventData& e) override;
    void onSubmit(BaseEventData& e) override;
    void onEnable() override;
    void onDisable() override;
    void start() override;

private:
    friend class ToggleGroup;
    void set(bool on, bool notify);
    void playEffect(bool instant);
    void internalToggle();

    bool isOn_ = true;
    Ref<ToggleGroup> group_;
    LocalRef<Graphic> graphic_;
};

class ToggleGroup : public Behaviour {
public:
    LUMORA_CLONEABLE(ToggleGroup)
    bool allowSwitchOff() const { return allowSwitchOff_; }
    void setAllowSwitchOff(bool on) { allowSwitchOff_ = on; }

    void notifyToggleOn(Toggle* toggle, bool notify = true);
    void registerToggle(Toggle* t);
    void unregisterToggle(Toggle* t);
    bool anyTogglesOn() const;
    std::vector<Toggle*> activeToggles() const;
    void setAllTogglesOff(bool notify = true);
    // With switching off not allowed, one toggle must be on.
    void ensureValidState();

    void start() override { ensureValidState(); }

private:
    std::vector<Ref<Toggle>> toggles_;
    bool allowSwitchOff_ = false;
};

}  // namespace engine
