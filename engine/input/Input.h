#pragma once
// What the player does, as the app reads it once per frame: keys, mouse, touches, named buttons
// and axes, tilt. Device events (SDL) and injected events (tests, the script runner) are read at
// the start of each frame, in order, by the same code, so a test's click is a real click.
//
// Screen points are in pixels with the origin at the bottom-left corner, y up.
// On desktops the primary mouse button is also touch 0, so touch code works with a mouse.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/KeyCode.h"

union SDL_Event;

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};
    glm::vec2 rawPosition{0.0f};  // where it began
    glm::vec2 deltaPosition{0.0f};
    float deltaTime = 0.0f;
    int tapCount = 1;
    TouchPhase phase = TouchPhase::Began;
};

enum class DeviceOrientation { Unknown, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, FaceUp, FaceDown };

// One definition of a named button or axis; a name may have several (keys and a controller).
struct AxisDefinition {
    enum class Kind { Keys, MouseMovement, ControllerAxis };
    std::string name;
    Kind kind = Kind::Keys;
    KeyCode negative = KeyCode::None, positive = KeyCode::None;
    KeyCode altNegative = KeyCode::None, altPositive = KeyCode::None;
    int mouseButton = -1;       // also a positive button (0 left, 1 right, 2 middle)
    int controllerButton = -1;  // SDL game-controller button, also positive
    int axis = 0;               // mouse: 0 x, 1 y; controller: SDL game-controller axis
    float gravity = 3.0f;       // units per second back to 0 when nothing is held
    float sensitivity = 3.0f;   // units per second towards the held direction (mouse: a factor)
    float dead = 0.001f;
    bool snap = true;           // reversing jumps through 0 at once
    bool invert = false;
    bool touchCountsAsPositive = false;  // a tap presses it ("Fire1")
};

// A key press with the key repeats the system gives, in order (text editing).
struct KeyPress {
    KeyCode key = KeyCode::None;
    bool shift = false;
    bool control = false;
    bool repeat = false;
};

class Input {
public:
    // Hooks input into the frame loop (idempotent). UI installs it too.
    static void install();
    static bool installed();
    // Forgets every state, injected value and custom axis (a new run in the same process).
    static void reset();

    // --- keyboard ---
    static bool getKey(KeyCode key);
    static bool getKeyDown(KeyCode key);
    static bool getKeyUp(KeyCode key);
    static bool anyKey();
    static bool anyKeyDown();
    // Text typed this frame (UTF-8).
    static const std::string& inputString();
    static const std::vector<KeyPress>& keyPresses();
    // Asks the system for text entry (the on-screen keyboard on phones).
    static void startTextInput();
    static void stopTextInput();

    // --- mouse ---
    static bool getMouseButton(int button);
    static bool getMouseButtonDown(int button);
    static bool getMouseButtonUp(int button);
    static glm::vec2 mousePosition();
    static glm::vec2 mouseDelta();
    static glm::vec2 mouseScrollDelta();
    static bool mousePresent();

    // --- touches ---
    static int touchCount();
    static Touch getTouch(int index);  // a default touch, with an error line, when out of range
    static const std::vector<Touch>& touches();
    // True while real finger touches are active (not the mouse standing in for touch 0).
    static bool fingersActive();

    // --- named buttons and axes ---
    static bool getButton(const std::string& name);
    static bool getButtonDown(const std::string& name);
    static bool getButtonUp(const std::string& name);
    static float getAxis(const std::string& name);     // smoothed, -1..1
    static float getAxisRaw(const std::string& name);  // -1, 0, 1 for keys
    static bool hasAxis(const std::string& name);
    static void defineAxis(const AxisDefinition& definition);
    // Back to the standard set: "Horizontal", "Vertical", "Fire1", "Fire2", "Fire3", "Jump",
    // "Submit", "Cancel", "Mouse X", "Mouse Y", "Mouse ScrollWheel".
    static void resetAxes();

    // --- device ---
    // In units of g: the sensor when there is one, else the arrow keys (x, y) lying flat (z = -1);
    // a value set with setAcceleration overrides both (tests, the script runner).
    static glm::vec3 acceleration();
    static void setAcceleration(std::optional<glm::vec3> value);
    // The phone's report; on desktops the stored setting "DeviceOrientation" ("Portrait",
    // "LandscapeLeft", ...), LandscapeLeft when none.
    static DeviceOrientation deviceOrientation();
    static void setDeviceOrientation(std::optional<DeviceOrientation> value);
    static DeviceOrientation orientationFromName(const std::string& name);

    // --- frame loop ---
    // Bumped by every event read; unchanged when nothing happened (the renderer may skip a frame).
    static long eventCount();
    // Sleeps until a device event arrives or the timeout ends (no event is taken from the queue).
    static bool waitForEvent(int timeoutMs);
    // Sees every SDL event before input reads it (window, app life cycle); returns an id.
    static int addEventWatcher(std::function<void(const SDL_Event&)> watcher);
    static void removeEventWatcher(int id);
    // Reads the events now (the frame hook calls it).
    static void beginFrame();

    // --- injection: read at the next frame start, in order, like device events ---
    static void injectMouseMove(glm::vec2 position);
    static void injectMouseDown(glm::vec2 position, int button = 0);
    static void injectMouseUp(glm::vec2 position, int button = 0);
    static void injectScroll(glm::vec2 delta);
    static void injectKeyDown(KeyCode key, bool repeat = false);
    static void injectKeyUp(KeyCode key);
    static void injectText(const std::string& utf8);
    // A finger (ids are the caller's); phase Began, Moved, Ended or Canceled.
    static void injectTouch(int fingerId, TouchPhase phase, glm::vec2 position);
};

}  // namespace engine
