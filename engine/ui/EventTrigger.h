/*
 * Forwards each event it receives to a public Event member, so code can listen to an object's
 * pointer and selection events without writing a component class. ExecuteEvents finds the
 * component through the handler interfaces, calls the matching method, and that method invokes the
 * member with the same event data.
 */
#pragma once
// Pointer and selection events of an object as events that scene builders wire with lambdas
// (a page that reacts to presses, a picture that starts a drag).
#include "engine/core/Event.h"
#include "engine/ui/EventData.h"

namespace engine {

// Implementing an interface is what makes an object a handler, whether or not a listener is wired.
// An enabled trigger therefore ends the search for a parent handler for each kind it implements:
// placed on a row inside a scrolling list, it takes the row's drag and scroll events even with
// those members left empty. Move and update-selected events are not covered.
class EventTrigger : public Behaviour,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler,
                     public IScrollHandler,
                     public ISelectHandler,
                     public IDeselectHandler,
                     public ISubmitHandler,
                     public ICancelHandler {
public:
    LUMORA_CLONEABLE(EventTrigger)

    Event<PointerEventData&> pointerEnter, pointerExit, pointerDown, pointerUp, pointerClick;
    // Listeners get the live event data by reference, so a change made by one, such as clearing
    // useDragThreshold in initializePotentialDrag, affects the drag that follows.
    Event<PointerEventData&> initializePotentialDrag, beginDrag, drag, endDrag, drop, scroll;
    Event<BaseEventData&> select, deselect, submit, cancel;

    void onPointerEnter(PointerEventData& e) override { pointerEnter.invoke(e); }
    void onPointerExit(PointerEventData& e) override { pointerExit.invoke(e); }
    void onPointerDown(PointerEventData& e) override { pointerDown.invoke(e); }
    void onPointerUp(PointerEventData& e) override { pointerUp.invoke(e); }
    void onPointerClick(PointerEventData& e) override { pointerClick.invoke(e); }
    void onInitializePotentialDrag(PointerEventData& e) override { initializePotentialDrag.invoke(e); }
    void onBeginDrag(PointerEventData& e) override { beginDrag.invoke(e); }
    void onDrag(PointerEventData& e) override { drag.invoke(e); }
    void onEndDrag(PointerEventData& e) override { endDrag.invoke(e); }
    void onDrop(PointerEventData& e) override { drop.invoke(e); }
    void onScroll(PointerEventData& e) override { scroll.invoke(e); }
    void onSelect(BaseEventData& e) override { select.invoke(e); }
    void onDeselect(BaseEventData& e) override { deselect.invoke(e); }
    void onSubmit(BaseEventData& e) override { submit.invoke(e); }
    void onCancel(BaseEventData& e) override { cancel.invoke(e); }
};

}  // namespace engine
