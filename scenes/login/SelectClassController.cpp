/*
 * Fills a drop-down with the classes of the logged-in user and passes the chosen one on to the
 * next scene. start() launches the loading coroutine, which builds classInfo and the options side
 * by side, so that one index serves both. A selection records the class and shows or hides the go
 * button, whose tap hands the class to the game service and then changes the scene.
 */
#include "scenes/login/SelectClassController.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "scenes/shell/TransitionController.h"
#include "services/GameService.h"
#include "services/UserService.h"

namespace {

using engine::Json;

// The chosen class goes to the game service's hand-over fields, which the lesson assignment reads.
template <class Game>
void handOverClass(Game& game, long long id, const std::string& name) {
    // Both fields must exist and accept the values for this branch to be compiled. Otherwise the
    // scene still changes, with a warning in the log.
    if constexpr (requires {
                      game.selected_class_id = id;
                      game.selected_class_name = name;
                  }) {
        game.selected_class_id = id;
        game.selected_class_name = name;
    } else {
        engine::warning("The game service has no class hand-over fields; the chosen class is not passed on");
    }
}

}  // namespace

void SelectClassController::start() {
    startCoroutine(InitClassList(), "InitClassList");
    if (auto* go = goToClassBtn.get())
        go->onClick.add([self = this->self<SelectClassController>()] {
            if (auto* s = self.get()) s->ChangeScene(NEXT_SCENE);
        });
}

engine::Dropdown* SelectClassController::dropdown() const {
    auto* holder = classSelection.get();
    return holder ? holder->getInChildren<engine::Dropdown>(true) : nullptr;
}

// An entry without a usable id is logged and skipped, while one without a name is kept with an
// empty name. So [{"id": 7, "name": "3A"}, {"name": "3B"}] gives the single class 7.
std::vector<ClassData> SelectClassController::readClasses(const std::optional<Json>& list) {
    std::vector<ClassData> out;
    if (!list || !list->is_array()) return out;
    for (const Json& entry : *list) {
        const Json* id = engine::jsonMember(entry, "id");
        auto number = id ? engine::jsonInt(*id) : std::nullopt;
        if (!number) {
            engine::error("Class list entry without a whole-number id: " + engine::jsonDump(entry));
            continue;
        }
        const Json* name = engine::jsonMember(entry, "name");
        out.push_back({*number, name ? engine::jsonText(*name).value_or("") : std::string()});
    }
    return out;
}

engine::Routine SelectClassController::InitClassList() {
    if (auto* loading = loadingIndicator.get()) loading->setActive(true);
    auto list = std::make_shared<std::optional<Json>>();
    if (auto* users = UserService::Instance()) {
        UserService::Result take = [list](const std::optional<Json>& r) { *list = r; };
        co_await users->getClassList(std::move(take));
    }
    if (auto* loading = loadingIndicator.get()) loading->setActive(false);

    classInfo.clear();
    // An empty entry with id 0 stands beside the placeholder option. With one class "3A" of id 7,
    // option 1 is "3A" and classInfo[1].id is 7.
    classInfo.push_back(ClassData{});
    std::vector<std::string> options{PLACEHOLDER_OPTION};
    for (auto& c : readClasses(*list)) {
        // The name is copied before the entry is moved from; the other order would add an emptied
        // name.
        options.push_back(c.name);
        classInfo.push_back(std::move(c));
    }
    auto* menu = dropdown();
    if (!menu) co_return;
    menu->clearOptions();
    menu->addOptions(options);
    menu->setValueWithoutNotify(0);
    // Added after the options and the value are set, so filling the menu does not count as a
    // selection.
    menu->onValueChanged.add([self = this->self<SelectClassController>()](int index) {
        if (auto* s = self.get()) s->DropDownSelected(index);
    });
}

void SelectClassController::DropDownSelected(int index) {
    auto* menu = dropdown();
    if (menu && index >= 0 && index < static_cast<int>(menu->options().size())) currentClassName = menu->options()[index].text;
    // Choosing the placeholder again passes this check too and puts the id back to 0.
    if (index >= 0 && index < static_cast<int>(classInfo.size())) {
        currentClassID = classInfo[index].id;
        selected_class_id = currentClassID;
    }
    if (auto* go = goToClassBtn.get()) go->gameObject().setActive(index != 0);
}

void SelectClassController::ChangeScene(const std::string& scene_name) {
    // The hand-over comes before the change of scene because the lesson assignment reads the class
    // from the game service while it is being built.
    if (auto* game = GameService::Instance()) handOverClass(*game, currentClassID, currentClassName);
    if (auto* t = transitions.get()) t->TransitionStart(scene_name);
    else engine::SceneManager::loadScene(scene_name);
}
