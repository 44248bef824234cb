#pragma once
// Boots the engine for a test: headless, virtual clock, a fresh data folder, no scenes open.
// Everything is torn down when it goes out of scope.
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine::testkit {

class TestEngine {
public:
    explicit TestEngine(float frameStep = 1.0f / 60.0f);
    ~TestEngine();
    TestEngine(const TestEngine&) = delete;
    TestEngine& operator=(const TestEngine&) = delete;

    const std::string& dataDir() const { return dataDir_; }

    // Loads a scene and runs the frame that performs the load.
    bool load(const std::string& scene);
    void frames(int n) { Engine::advanceFrames(n); }
    void seconds(float s) { Engine::advanceSeconds(s); }
    // Runs frames until the predicate holds, at most maxSeconds of virtual time.
    bool runUntil(const std::function<bool()>& predicate, float maxSeconds = 10.0f);
    GameObject* find(const std::string& nameOrPath) const { return GameObject::findByName(nameOrPath); }

private:
    std::string dataDir_;
};

// A fresh empty folder under the system temp folder, removed by the caller when done.
std::string makeTempFolder(const std::string& prefix);

}  // namespace engine::testkit
