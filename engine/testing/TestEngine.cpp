/*
 * Gives a test a headless engine on a virtual clock with its own temporary data folder, removes
 * that folder on destruction, and steps the engine to load scenes or await a condition.
 */
#include "engine/testing/TestEngine.h"

#include <cstdlib>
#include <filesystem>

#include "engine/core/Time.h"
#include "engine/io/Files.h"
#include "engine/io/Settings.h"

namespace engine::testkit {

std::string makeTempFolder(const std::string& prefix) {
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp overwrites the X characters in place, so tmpl then holds the real folder name.
    if (!::mkdtemp(tmpl.data())) return {};
    return tmpl;
}

TestEngine::TestEngine(float frameStep) {
    SceneManager::resetAll();
    dataDir_ = makeTempFolder("lumora-test");
    files::setDataFolder(dataDir_);
    Settings::usePath(files::join(dataDir_, "settings.json"));
    EngineOptions o;
    o.headless = true;
    o.virtualClock = true;
    o.frameStep = frameStep;
    Engine::init(o);
}

TestEngine::~TestEngine() {
    SceneManager::resetAll();
    Templates::clear();
    Time::setTimeScale(1.0f);
    files::removeTree(dataDir_);
}

bool TestEngine::load(const std::string& scene) {
    if (!SceneManager::loadScene(scene)) return false;
    // One frame runs before the active scene's name is compared.
    Engine::step();
    return SceneManager::activeSceneName() == scene;
}

bool TestEngine::runUntil(const std::function<bool()>& predicate, float maxSeconds) {
    float end = Time::unscaledTime() + maxSeconds;
    while (!predicate()) {
        // Tested after the predicate, so a condition that already holds passes even with
        // maxSeconds at 0.
        if (Time::unscaledTime() >= end) return false;
        Engine::step();
    }
    return true;
}

}  // namespace engine::testkit
