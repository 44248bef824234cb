#pragma once
// The class choice of a staff member: the drop-down of the staff's classes (first a placeholder
// option), and a go button, shown once a class is chosen, that hands the class to the game
// service and opens the lesson assignment.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/io/Json.h"

namespace engine {
class Button;
class Dropdown;
}  // namespace engine
class TransitionController;

struct ClassData {
    long long id = 0;
    std::string name;
};

class SelectClassController : public engine::Behaviour {
public:
    static inline const std::string PLACEHOLDER_OPTION = "Please select a class";
    static inline const std::string NEXT_SCENE = "AssignLessonScene";

    // --- set in the scene ---
    engine::Ref<engine::GameObject> classSelection;  // its child holds the drop-down
    engine::Ref<engine::Button> goToClassBtn;
    engine::Ref<TransitionController> transitions;
    // Shown while the class list loads (optional).
    engine::Ref<engine::GameObject> loadingIndicator;

    // Index-aligned with the drop-down's options; 0 is the placeholder.
    std::vector<ClassData> classInfo;
    long long currentClassID = 0;
    std::string currentClassName;
    long long selected_class_id = 0;

    void start() override;
    engine::Routine InitClassList();
    void DropDownSelected(int index);
    void ChangeScene(const std::string& scene_name);

    engine::Dropdown* dropdown() const;
    // The classes of a class-list reply (none reads as no classes; unreadable entries are skipped).
    static std::vector<ClassData> readClasses(const std::optional<engine::Json>& list);
};
