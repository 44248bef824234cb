#pragma once
// A headless engine with one scene built by the test, an overlay canvas filling the 1920 x 1080
// design screen (scale 1 without a device), and helpers to click and drag at screen points.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTestDriver.h"

namespace uitest {

struct UiScene {
    engine::testkit::TestEngine te;
    engine::GameObject* canvas = nullptr;
    engine::UiTestDriver driver;

    explicit UiScene(const std::function<void(engine::GameObject& canvas, engine::Scene& scene)>& build) {
        engine::Input::reset();
        engine::EventSystem::resetPointers();
        engine::SceneManager::registerScene("UiTest", [build](engine::Scene& s) {
            auto& c = engine::UiFactory::canvas(s, "Canvas");
            build(c.gameObject(), s);
        });
        te.load("UiTest");
        canvas = te.find("Canvas");
        te.frames(1);
    }
    ~UiScene() { engine::Input::reset(); }
    engine::GameObject* find(const std::string& n) const { return te.find(n); }
};

// Records what a component hears, in order.
inline std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

}  // namespace uitest
