#pragma once
// A control that runs its click listeners when tapped (or submitted from the keyboard) while
// interactable. Listeners may be added, removed by id, cleared, or replaced with set().
#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    LUMORA_CLONEABLE(Button)

    Event<> onClick;

    // Clicks as a tap would (listeners run only when active and interactable).
    void press();

    void onPointerClick(PointerEventData& e) override;
    void onSubmit(BaseEventData& e) override;

private:
    Routine flashPressed();
};

}  // namespace engine
