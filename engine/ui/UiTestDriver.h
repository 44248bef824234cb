#pragma once
// Drives the app as a user would, for scene tests and the script runner: clicks an object by name
// or path at its centre, clicks a design-screen point, drags an object to a point, types into a
// field, presses keys. Everything goes through injected input and the real event system, one
// engine frame per step of the gesture, so the app sees real presses, drags and text entry.
//
// Call it between frames (it runs the frames a gesture needs itself). Each action returns an empty
// string when it worked, else what went wrong (not found, inactive, covered by another object).
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/testing/ScriptRunner.h"

namespace engine {

class GameObject;

class UiTestDriver : public testkit::ScriptDriver {
public:
    UiTestDriver();

    std::string click(const std::string& nameOrPath) override;
    // Design-screen coordinates (1920 x 1080, origin bottom-left).
    std::string clickAt(float x, float y) override;
    std::string drag(const std::string& nameOrPath, float x, float y) override;
    // Focuses the field, replaces its text by typing, then leaves it as a tap elsewhere would.
    std::string type(const std::string& nameOrPath, const std::string& text) override;
    std::string key(const std::string& keyName) override;
    std::string screenshot(const std::string& file) override;
    std::optional<std::string> textOf(const std::string& nameOrPath) override;

    // --- more for C++ scene tests ---
    std::string pressAt(glm::vec2 screenPoint);
    std::string dragFromTo(glm::vec2 fromScreen, glm::vec2 toScreen, int steps = 8);
    // Where a click on the object lands, in screen pixels; none when it has no place on the screen.
    std::optional<glm::vec2> screenPointOf(const GameObject& g) const;
    // The active object of that name or path, or a message saying why there is none.
    GameObject* find(const std::string& nameOrPath, std::string& problem) const;
    bool isActive(const std::string& nameOrPath) const;
    void frames(int n);
    void seconds(float s);

    // Frames run between the steps of a gesture (press, moves, release).
    void setFramesPerStep(int n) { framesPerStep_ = n < 1 ? 1 : n; }

private:
    std::string coveredProblem(const GameObject& target, glm::vec2 p) const;
    void step();

    int framesPerStep_ = 1;
};

}  // namespace engine
