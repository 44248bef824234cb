#pragma once
// A headless engine with the shell's templates registered and one scene built by the test (an
// overlay canvas of the 1920 x 1080 design screen and an event system), plus the UI driver that
// clicks by name as a user would.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiTestDriver.h"
#include "scenes/shell/ShellWidgets.h"
#include "services/Singleton.h"

namespace shelltest {

// Builds the scene "Shell Test" with the canvas "Canvas"; the builder adds the rest.
using Builder = std::function<void(engine::GameObject& canvas, engine::Scene& scene)>;

class ShellScene {
public:
    explicit ShellScene(const Builder& build) {
        resetSingletonsForTests();
        engine::Input::reset();
        engine::EventSystem::resetPointers();
        shell::registerShellWidgetTemplates();
        engine::SceneManager::registerScene("Shell Test", [build](engine::Scene& s) {
            engine::UiFactory::eventSystem(s);
            auto& c = engine::UiFactory::canvas(s, "Canvas");
            build(c.gameObject(), s);
        });
        te.load("Shell Test");
        canvas = te.find("Canvas");
        te.frames(1);
    }
    ~ShellScene() { engine::Input::reset(); }

    engine::GameObject* find(const std::string& name) const { return te.find(name); }
    std::string scene() const { return engine::SceneManager::activeSceneName(); }

    engine::testkit::TestEngine te;
    engine::GameObject* canvas = nullptr;
    engine::UiTestDriver driver;
};

// Registers an empty scene to arrive in.
inline void registerEmptyScene(const std::string& name) {
    engine::SceneManager::registerScene(name, [](engine::Scene& s) { s.create("Arrived"); });
}

}  // namespace shelltest
