#pragma once
// Turns input into UI events at the start of each frame: hits under the mouse and each finger,
// enter and exit, down, up and click, the drag sequence (begin, drag, drop on what lies under
// the pointer, then end), scrolling, the selected control and keyboard or controller navigation
// ("Submit" presses the selected control, "Cancel" is sent to it).
//
// The processing runs whether or not a scene holds an EventSystem object; the component is the
// scene's handle on it (the current selection, the first selected control, switching it off).
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Raycaster.h"

namespace engine {

class EventSystem : public Behaviour {
public:
    LUMORA_CLONEABLE(EventSystem)

    // The enabled EventSystem component of the loaded scenes, none when there is none.
    static EventSystem* current();

    GameObject* currentSelectedGameObject() const { return selectedGameObject(); }
    void setSelectedGameObject(GameObject* g) { select(g); }
    GameObject* firstSelectedGameObject() const { return firstSelected_.get(); }
    void setFirstSelectedGameObject(GameObject* g) { firstSelected_ = g ? g->ref() : Ref<GameObject>(); }
    bool isPointerOverGameObject(int pointerId = -1) const { return pointerOverGameObject(pointerId); }
    bool sendNavigationEvents() const;
    void setSendNavigationEvents(bool on);
    int pixelDragThreshold() const;
    void setPixelDragThreshold(int pixels);

    EventSystem() = default;
    EventSystem(const EventSystem& o) : Behaviour(o), firstSelected_(o.firstSelected_) {}
    ~EventSystem() override;

    void awake() override;
    void onDestroy() override;
    void onEnable() override;
    void onDisable() override;
    void start() override;

    // --- the shared state (also without a component) ---
    static GameObject* selectedGameObject();
    // Deselects the old selection and selects g (none clears it).
    static void select(GameObject* g);
    static bool alreadySelecting();
    // True when the pointer (-1 the mouse; a finger id; 0 is also the mouse on desktops) is over
    // something a raycaster hits.
    static bool pointerOverGameObject(int pointerId = -1);
    // The hits under a screen point, topmost first.
    static std::vector<RaycastResult> raycastAll(glm::vec2 screenPoint);
    static GameObject* topmostAt(glm::vec2 screenPoint);

    // Extra raycasters (physics); the graphic raycaster is always there.
    static void addRaycaster(std::shared_ptr<Raycaster> r);
    static void removeRaycaster(const std::shared_ptr<Raycaster>& r);

    // The pointer state of the mouse (-1) or a finger, none when it has not been seen.
    static const PointerEventData* pointerData(int pointerId);

    // Frame work (the UI system calls these).
    static void processFrame();
    static void resetPointers();

private:
    Ref<GameObject> firstSelected_;
};

}  // namespace engine
