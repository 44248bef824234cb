/*
 * SDL events and injected events become per-frame state that the getters read. beginFrame clears
 * the last frame's edges, queues carried, polled and injected events in that order, applies them
 * one by one, then builds the touch list and updates the named axes. Both sources become RawEvent
 * first, so simulated and real input take the same path. A release that would hide a press from
 * the same frame stops the queue, and the rest waits for the next frame. Positions are in screen
 * pixels with y growing upwards.
 */
#include "engine/input/Input.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <set>
#include <thread>
#include <unordered_set>

#include "engine/core/Engine.h"
#include "engine/core/FrameHooks.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Screen.h"
#include "engine/io/Settings.h"

namespace engine {

namespace {

constexpr int kMouseButtons = 5;
constexpr int kControllerAxes = SDL_CONTROLLER_AXIS_MAX;

// The type decides which fields count. button holds a mouse button, a controller button or a
// controller axis number, and pos holds the scroll amount for Wheel.
struct RawEvent {
    enum Type {
        KeyDown, KeyUp, Text, MouseMove, MouseDown, MouseUp, Wheel,
        FingerDown, FingerMove, FingerUp, FingerCancel,
        PadDown, PadUp, PadAxis,
    } type = KeyDown;
    KeyCode key = KeyCode::None;
    bool repeat = false;
    bool shift = false, control = false;
    glm::vec2 pos{0.0f};
    int button = 0;
    long long finger = 0;
    float value = 0.0f;
    std::string text;
    bool fromTouch = false;  // a mouse event SDL made from a finger
};

// A lifted finger stays listed, with ended set, for the rest of its frame, so that readers see its
// last phase; the next beginFrame removes it.
struct Finger {
    long long source = 0;  // SDL's finger id, or the injected one
    Touch touch;
    bool ended = false;
};

// raw is the value before smoothing and value the smoothed one. pressed and wasPressed hold this
// frame and the one before, from which the button getters work out their edges.
struct AxisEntry {
    AxisDefinition def;
    float value = 0.0f;
    float raw = 0.0f;
    bool pressed = false, wasPressed = false;
};

struct State {
    bool installed = false;
    long lastFrame = -1;
    // held lasts from press to release, while down and up are emptied at each beginFrame.
    std::unordered_set<std::int32_t> held, down, up;
    std::string text;
    std::vector<KeyPress> presses;
    bool mouseHeld[kMouseButtons] = {}, mouseDown[kMouseButtons] = {}, mouseUp[kMouseButtons] = {};
    glm::vec2 mousePos{0.0f}, mouseDelta{0.0f}, scroll{0.0f};
    bool mouseSeen = false;
    glm::vec2 mousePressPos{0.0f};
    std::vector<Finger> fingers;
    std::vector<Touch> touches;
    std::set<int> padHeld, padDown, padUp;
    float padAxis[kControllerAxes] = {};
    std::vector<RawEvent> injected;
    std::vector<RawEvent> carried;  // events left for the next frame (a press and release in one frame)
    // One name may have several entries, such as keys and a stick for "Horizontal"; the getters
    // combine them.
    std::map<std::string, std::vector<AxisEntry>> axes;
    // Names already reported, so a getter called each frame with a wrong name logs one error.
    std::set<std::string> unknownReported;
    std::optional<glm::vec3> accelOverride;
    std::optional<DeviceOrientation> orientationOverride;
    bool devicesOpened = false;
    SDL_Sensor* accelerometer = nullptr;
    std::vector<SDL_GameController*> controllers;
    long events = 0;
    std::vector<std::pair<int, std::function<void(const SDL_Event&)>>> watchers;
    int nextWatcher = 1;
};

State& st() {
    static State s;
    return s;
}

// Guards the SDL calls that need video, so injected input also works in a run without it.
bool videoUp() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

// Forgets what is pressed or moving, including events carried over. The mouse position, injected
// events, overrides and axis definitions stay.
void clearDeviceState(State& s) {
    s.held.clear();
    s.down.clear();
    s.up.clear();
    s.text.clear();
    s.presses.clear();
    for (int i = 0; i < kMouseButtons; ++i) s.mouseHeld[i] = s.mouseDown[i] = s.mouseUp[i] = false;
    s.mouseDelta = s.scroll = glm::vec2(0.0f);
    s.fingers.clear();
    s.touches.clear();
    s.padHeld.clear();
    s.padDown.clear();
    s.padUp.clear();
    for (float& a : s.padAxis) a = 0.0f;
    s.carried.clear();
    for (auto& [name, list] : s.axes)
        for (auto& e : list) e.value = e.raw = 0.0f, e.pressed = e.wasPressed = false;
}

AxisDefinition keys(const std::string& name, KeyCode neg, KeyCode pos, KeyCode altNeg, KeyCode altPos) {
    AxisDefinition d;
    d.name = name;
    d.negative = neg;
    d.positive = pos;
    d.altNegative = altNeg;
    d.altPositive = altPos;
    return d;
}

AxisDefinition button(const std::string& name, KeyCode pos, KeyCode altPos, int mouseButton, int padButton) {
    AxisDefinition d;
    d.name = name;
    d.positive = pos;
    d.altPositive = altPos;
    d.mouseButton = mouseButton;
    d.controllerButton = padButton;
    // At 1000 per second the step in a 60 Hz frame is about 16.7, far more than the full range of
    // 1, so a button reaches its end value within one frame.
    d.gravity = 1000.0f;
    d.sensitivity = 1000.0f;
    return d;
}

void addDefaultAxes(State& s) {
    // Starts from nothing, so axes added with defineAxis are dropped too.
    s.axes.clear();
    auto add = [&](AxisDefinition d) { s.axes[d.name].push_back(AxisEntry{std::move(d)}); };
    add(keys("Horizontal", KeyCode::LeftArrow, KeyCode::RightArrow, KeyCode::A, KeyCode::D));
    add(keys("Vertical", KeyCode::DownArrow, KeyCode::UpArrow, KeyCode::S, KeyCode::W));
    {
        AxisDefinition h;
        h.name = "Horizontal";
        h.kind = AxisDefinition::Kind::ControllerAxis;
        h.axis = SDL_CONTROLLER_AXIS_LEFTX;
        h.dead = 0.19f;
        add(h);
        AxisDefinition v = h;
        v.name = "Vertical";
        v.axis = SDL_CONTROLLER_AXIS_LEFTY;
        v.invert = true;  // SDL's stick y grows downwards
        add(v);
    }
    auto fire1 = button("Fire1", KeyCode::LeftControl, KeyCode::None, 0, SDL_CONTROLLER_BUTTON_A);
    // A finger on the screen, or the mouse standing in for one, presses this button.
    fire1.touchCountsAsPositive = true;
    add(fire1);
    add(button("Fire2", KeyCode::LeftAlt, KeyCode::None, 1, SDL_CONTROLLER_BUTTON_B));
    add(button("Fire3", KeyCode::LeftShift, KeyCode::None, 2, SDL_CONTROLLER_BUTTON_X));
    add(button("Jump", KeyCode::Space, KeyCode::None, -1, SDL_CONTROLLER_BUTTON_Y));
    add(button("Submit", KeyCode::Return, KeyCode::KeypadEnter, -1, SDL_CONTROLLER_BUTTON_A));
    // A definition has room for two positive keys, so the third key for "Submit" needs an entry of
    // its own.
    add(button("Submit", KeyCode::Space, KeyCode::None, -1, -1));
    add(button("Cancel", KeyCode::Escape, KeyCode::Back, -1, SDL_CONTROLLER_BUTTON_B));
    for (int axis = 0; axis < 2; ++axis) {
        AxisDefinition m;
        m.name = axis == 0 ? "Mouse X" : "Mouse Y";
        m.kind = AxisDefinition::Kind::MouseMovement;
        m.axis = axis;
        m.sensitivity = 0.1f;
        add(m);
    }
    AxisDefinition wheel;
    wheel.name = "Mouse ScrollWheel";
    wheel.kind = AxisDefinition::Kind::MouseMovement;
    // In updateAxes, axis 2 of a mouse movement entry means vertical scroll.
    wheel.axis = 2;
    wheel.sensitivity = 0.1f;
    add(wheel);
}

// Lets the getters work even when they are called before install.
void ensureAxes(State& s) {
    if (s.axes.empty()) addDefaultAxes(s);
}

// Unused key slots in a definition hold None, which must not count as pressed.
bool isHeld(const State& s, KeyCode k) { return k != KeyCode::None && s.held.count(static_cast<std::int32_t>(k)); }

void openDevices(State& s) {
    // Called each frame: does nothing until video is up, then runs once.
    if (s.devicesOpened || !videoUp()) return;
    s.devicesOpened = true;
    // A missing sensor or controller subsystem is normal on desktops: quietly go without.
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) == 0) {
        for (int i = 0; i < SDL_NumSensors(); ++i)
            if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
                s.accelerometer = SDL_SensorOpen(i);
                if (s.accelerometer) break;
            }
    }
    // SDL then reports controllers that are already plugged in as added, and handleDeviceEvent
    // opens them.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (!SDL_HasScreenKeyboardSupport()) SDL_StartTextInput();
}

// Scales window units to screen pixels and flips y. In an 800x600 window on a 1600x1200 screen,
// (100, 50) becomes (200, 1100). With an unknown window or one of size zero the scale stays 1.
glm::vec2 windowToScreen(int x, int y, Uint32 windowId) {
    float sx = 1.0f, sy = 1.0f;
    if (SDL_Window* w = SDL_GetWindowFromID(windowId)) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(w, &ww, &wh);
        if (ww > 0 && wh > 0) {
            sx = static_cast<float>(Screen::width()) / ww;
            sy = static_cast<float>(Screen::height()) / wh;
        }
    }
    return {x * sx, Screen::height() - y * sy};
}

// Returns false for events that have no raw form, and the caller then drops them.
bool translate(const SDL_Event& e, RawEvent& out) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            out.type = e.type == SDL_KEYDOWN ? RawEvent::KeyDown : RawEvent::KeyUp;
            out.key = static_cast<KeyCode>(e.key.keysym.sym);
            out.repeat = e.key.repeat != 0;
            out.shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
            // The GUI modifier (Command on a Mac) counts as control, so shortcuts work with
            // either.
            out.control = (e.key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
            return true;
        case SDL_TEXTINPUT:
            out.type = RawEvent::Text;
            out.text = e.text.text;
            return true;
        case SDL_MOUSEMOTION:
            out.type = RawEvent::MouseMove;
            out.pos = windowToScreen(e.motion.x, e.motion.y, e.motion.windowID);
            out.fromTouch = e.motion.which == SDL_TOUCH_MOUSEID;
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            out.type = e.type == SDL_MOUSEBUTTONDOWN ? RawEvent::MouseDown : RawEvent::MouseUp;
            out.pos = windowToScreen(e.button.x, e.button.y, e.button.windowID);
            int b = e.button.button;
            // SDL numbers left, middle, right as 1, 2, 3; here they are 0, 2, 1. The extra buttons
            // 4 and 5 become 3 and 4.
            out.button = b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : b == SDL_BUTTON_MIDDLE ? 2 : b - 1;
            out.fromTouch = e.button.which == SDL_TOUCH_MOUSEID;
            // Higher button numbers are refused, because apply indexes the mouse arrays without a
            // check.
            return out.button >= 0 && out.button < kMouseButtons;
        }
        case SDL_MOUSEWHEEL: {
            out.type = RawEvent::Wheel;
            // Undoes the reversed direction that SDL marks as flipped, so the sign means the same
            // on each system.
            float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            out.pos = {static_cast<float>(e.wheel.x) * flip, static_cast<float>(e.wheel.y) * flip};
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            out.type = e.type == SDL_FINGERDOWN ? RawEvent::FingerDown
                       : e.type == SDL_FINGERUP ? RawEvent::FingerUp
                                                : RawEvent::FingerMove;
            out.finger = static_cast<long long>(e.tfinger.fingerId);
            // SDL gives finger positions as fractions from the top left: y 0.25 on a screen 1000
            // high becomes 750.
            out.pos = {e.tfinger.x * Screen::width(), (1.0f - e.tfinger.y) * Screen::height()};
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            out.type = e.type == SDL_CONTROLLERBUTTONDOWN ? RawEvent::PadDown : RawEvent::PadUp;
            out.button = e.cbutton.button;
            return true;
        case SDL_CONTROLLERAXISMOTION:
            out.type = RawEvent::PadAxis;
            out.button = e.caxis.axis;
            // The range is -32768 to 32767, so the lowest value lands just below -1 and has to be
            // clamped.
            out.value = std::clamp(e.caxis.value / 32767.0f, -1.0f, 1.0f);
            return true;
        default:
            return false;
    }
}

// Takes the lowest free number: with 0 and 2 in use it returns 1. A finger lifted in this frame
// still holds its number.
int freeFingerId(const State& s) {
    for (int id = 0;; ++id) {
        bool used = false;
        for (auto& f : s.fingers)
            if (f.touch.fingerId == id) used = true;
        if (!used) return id;
    }
}

// Ended fingers are skipped, so a new finger with the same source id is not mixed up with one
// lifted in this frame.
Finger* findFinger(State& s, long long source) {
    for (auto& f : s.fingers)
        if (f.source == source && !f.ended) return &f;
    return nullptr;
}

// Applies one event; false when it must wait for the next frame (a release of something pressed
// in this frame), so every press is seen for at least one frame.
bool apply(State& s, const RawEvent& e) {
    switch (e.type) {
        case RawEvent::KeyDown: {
            auto k = static_cast<std::int32_t>(e.key);
            // Auto-repeat is not a new press: it adds to presses but not to down. The held check
            // also stops a second key-down without a release from giving another edge.
            if (!e.repeat && !s.held.count(k)) s.down.insert(k);
            s.held.insert(k);
            // Held modifier keys are checked too, because injected key events carry no modifier
            // flags.
            s.presses.push_back({e.key, e.shift || isHeld(s, KeyCode::LeftShift) || isHeld(s, KeyCode::RightShift),
                                 e.control || isHeld(s, KeyCode::LeftControl) || isHeld(s, KeyCode::RightControl),
                                 e.repeat});
            return true;
        }
        case RawEvent::KeyUp: {
            auto k = static_cast<std::int32_t>(e.key);
            // Waits if the key went down in this frame. The next beginFrame empties down, and then
            // the release passes.
            if (s.down.count(k)) return false;
            // A release without a known press gives no up edge.
            if (s.held.erase(k)) s.up.insert(k);
            return true;
        }
        case RawEvent::Text:
            s.text += e.text;
            return true;
        case RawEvent::MouseMove:
            // Adds up over the frame: moves from 10 to 14 and on to 20 leave a delta of 10.
            s.mouseDelta += e.pos - s.mousePos;
            s.mousePos = e.pos;
            s.mouseSeen = true;
            return true;
        case RawEvent::MouseDown:
            s.mouseDelta += e.pos - s.mousePos;
            s.mousePos = e.pos;
            s.mouseSeen = true;
            if (!s.mouseHeld[e.button]) s.mouseDown[e.button] = true;
            s.mouseHeld[e.button] = true;
            // Kept for the left button alone, since that is the one buildTouches turns into a
            // touch.
            if (e.button == 0) s.mousePressPos = e.pos;
            return true;
        case RawEvent::MouseUp:
            if (s.mouseDown[e.button]) return false;
            s.mouseDelta += e.pos - s.mousePos;
            s.mousePos = e.pos;
            if (s.mouseHeld[e.button]) s.mouseUp[e.button] = true;
            s.mouseHeld[e.button] = false;
            return true;
        case RawEvent::Wheel:
            s.scroll += e.pos;
            return true;
        case RawEvent::FingerDown: {
            Finger f;
            f.source = e.finger;
            // The number readers see is chosen here; the source id serves only to match later
            // events to this finger.
            f.touch.fingerId = freeFingerId(s);
            f.touch.position = f.touch.rawPosition = e.pos;
            f.touch.phase = TouchPhase::Began;
            s.fingers.push_back(f);
            return true;
        }
        case RawEvent::FingerMove:
            if (auto* f = findFinger(s, e.finger)) {
                f->touch.deltaPosition += e.pos - f->touch.position;
                f->touch.position = e.pos;
                // A finger that lands and moves in one frame still reads as Began, so its start is
                // not lost.
                if (f->touch.phase != TouchPhase::Began) f->touch.phase = TouchPhase::Moved;
            }
            return true;
        case RawEvent::FingerUp:
        case RawEvent::FingerCancel:
            if (auto* f = findFinger(s, e.finger)) {
                // The start must be seen for a frame. beginFrame then changes the phase to
                // Stationary and the release can go through.
                if (f->touch.phase == TouchPhase::Began) return false;
                f->touch.deltaPosition += e.pos - f->touch.position;
                f->touch.position = e.pos;
                f->touch.phase = e.type == RawEvent::FingerUp ? TouchPhase::Ended : TouchPhase::Canceled;
                f->ended = true;
            }
            return true;
        case RawEvent::PadDown:
            if (s.padDown.count(e.button) == 0 && !s.padHeld.count(e.button)) s.padDown.insert(e.button);
            s.padHeld.insert(e.button);
            return true;
        case RawEvent::PadUp:
            if (s.padDown.count(e.button)) return false;
            if (s.padHeld.erase(e.button)) s.padUp.insert(e.button);
            return true;
        case RawEvent::PadAxis:
            // The axis number is checked here because translate passes it on as it came.
            if (e.button >= 0 && e.button < kControllerAxes) s.padAxis[e.button] = e.value;
            return true;
    }
    return true;
}

void handleDeviceEvent(State& s, const SDL_Event& e) {
    if (e.type == SDL_CONTROLLERDEVICEADDED) {
        // SDL delivers button and axis events only for controllers that have been opened.
        if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) s.controllers.push_back(c);
    }
}

bool touchActive(const State& s) {
    for (auto& t : s.touches)
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return true;
    return false;
}

void buildTouches(State& s) {
    s.touches.clear();
    for (auto& f : s.fingers) s.touches.push_back(f.touch);
    // As long as any finger is listed, even one just lifted, the mouse adds no touch.
    if (!s.fingers.empty()) return;
    // The mouse stands in for touch 0 while no finger is down.
    bool began = s.mouseDown[0], ended = s.mouseUp[0];
    if (!(began || ended || s.mouseHeld[0])) return;
    Touch t;
    t.fingerId = 0;
    t.position = s.mousePos;
    t.rawPosition = s.mousePressPos;
    // Movement before the press is not part of the touch, so its first frame has no delta.
    t.deltaPosition = began ? glm::vec2(0.0f) : s.mouseDelta;
    t.deltaTime = Time::unscaledDeltaTime();
    t.phase = began ? TouchPhase::Began
              : ended ? TouchPhase::Ended
              : (s.mouseDelta != glm::vec2(0.0f) ? TouchPhase::Moved : TouchPhase::Stationary);
    s.touches.push_back(t);
}

float moveTowards(float v, float target, float step) {
    // Landing exactly on the target prevents overshoot: from 0.9 towards 1, a step of 0.05 gives
    // 0.95 and a step of 0.2 gives 1.
    if (std::abs(target - v) <= step) return target;
    return v + (target > v ? step : -step);
}

void updateAxes(State& s) {
    // Unscaled time keeps the axes responding while the time scale is 0.
    float dt = Time::unscaledDeltaTime();
    bool touching = touchActive(s);
    for (auto& [name, list] : s.axes)
        for (auto& e : list) {
            const auto& d = e.def;
            e.wasPressed = e.pressed;
            switch (d.kind) {
                case AxisDefinition::Kind::Keys: {
                    bool pos = isHeld(s, d.positive) || isHeld(s, d.altPositive) ||
                               (d.mouseButton >= 0 && d.mouseButton < kMouseButtons && s.mouseHeld[d.mouseButton]) ||
                               (d.controllerButton >= 0 && s.padHeld.count(d.controllerButton)) ||
                               (d.touchCountsAsPositive && touching);
                    bool neg = isHeld(s, d.negative) || isHeld(s, d.altNegative);
                    // Only the positive side counts as a button press; the negative keys affect
                    // just the axis value.
                    e.pressed = pos;
                    // Opposite keys held together cancel to 0, and the value then falls back by
                    // gravity.
                    float target = (pos ? 1.0f : 0.0f) - (neg ? 1.0f : 0.0f);
                    if (d.invert) target = -target;
                    e.raw = target;
                    if (target != 0.0f) {
                        // On a change of direction the value restarts from zero: at 0.6 with
                        // target -1 the product is negative, so it drops to 0 before moving on.
                        if (d.snap && e.value * target < 0.0f) e.value = 0.0f;
                        e.value = moveTowards(e.value, target, d.sensitivity * dt);
                    } else {
                        e.value = moveTowards(e.value, 0.0f, d.gravity * dt);
                    }
                    break;
                }
                case AxisDefinition::Kind::MouseMovement: {
                    float v = d.axis == 0 ? s.mouseDelta.x : d.axis == 1 ? s.mouseDelta.y : s.scroll.y;
                    // Not multiplied by time, since it is already the distance of one frame: 30
                    // pixels at 0.1 give 3.
                    e.raw = e.value = v * d.sensitivity * (d.invert ? -1.0f : 1.0f);
                    e.pressed = false;
                    break;
                }
                case AxisDefinition::Kind::ControllerAxis: {
                    float v = d.axis >= 0 && d.axis < kControllerAxes ? s.padAxis[d.axis] : 0.0f;
                    // The dead zone cuts without rescaling: at 0.19, an input of 0.18 gives 0 and
                    // 0.2 stays 0.2.
                    if (std::abs(v) < d.dead) v = 0.0f;
                    if (d.invert) v = -v;
                    e.raw = e.value = v;
                    e.pressed = false;
                    break;
                }
            }
        }
}

// Null means the name is unknown. The pointer refers into the shared map, so it must not be kept
// across a change of the axis definitions.
const std::vector<AxisEntry>* axisList(const std::string& name) {
    auto& s = st();
    ensureAxes(s);
    auto it = s.axes.find(name);
    if (it == s.axes.end()) {
        if (s.unknownReported.insert(name).second) error("Input axis " + name + " is not set up");
        return nullptr;
    }
    return &it->second;
}

// Picks the largest magnitude and keeps its sign: keys at 0.3 and a stick at -0.8 give -0.8. On a
// tie the earlier definition wins.
float strongest(const std::vector<AxisEntry>& list, bool raw) {
    float best = 0.0f;
    for (auto& e : list) {
        float v = raw ? e.raw : e.value;
        if (std::abs(v) > std::abs(best)) best = v;
    }
    return best;
}

}  // namespace

void Input::install() {
    auto& s = st();
    // A second call must not add the frame hook again, or input would be processed twice a frame.
    if (s.installed) return;
    s.installed = true;
    ensureAxes(s);
    addFrameHook(FramePhase::BeginFrame, "input", [] { Input::beginFrame(); });
}

bool Input::installed() { return st().installed; }

// Restores the starting state and the default axes. The frame hook, opened devices, event watchers
// and event count stay.
void Input::reset() {
    auto& s = st();
    clearDeviceState(s);
    s.injected.clear();
    s.mousePos = s.mousePressPos = glm::vec2(0.0f);
    s.mouseSeen = false;
    s.accelOverride.reset();
    s.orientationOverride.reset();
    s.unknownReported.clear();
    addDefaultAxes(s);
}

void Input::beginFrame() {
    auto& s = st();
    ensureAxes(s);
    long frame = Time::frameCount();
    // The frame counter rises within a run, so a number that has not grown means the clock was
    // reset, and keys held in the old run must not leak into the new one.
    if (frame <= s.lastFrame) clearDeviceState(s);  // a new run in this process
    s.lastFrame = frame;

    s.down.clear();
    s.up.clear();
    s.text.clear();
    s.presses.clear();
    for (int i = 0; i < kMouseButtons; ++i) s.mouseDown[i] = s.mouseUp[i] = false;
    s.mouseDelta = s.scroll = glm::vec2(0.0f);
    s.padDown.clear();
    s.padUp.clear();
    std::erase_if(s.fingers, [](const Finger& f) { return f.ended; });
    // Fingers still down fall back to Stationary without movement; move events applied below raise
    // them to Moved again.
    for (auto& f : s.fingers) {
        f.touch.phase = TouchPhase::Stationary;
        f.touch.deltaPosition = glm::vec2(0.0f);
        f.touch.deltaTime = Time::unscaledDeltaTime();
    }

    // Carried events go first because they are older than whatever is polled now.
    std::vector<RawEvent> queue = std::move(s.carried);
    s.carried.clear();
    if (videoUp()) {
        openDevices(s);
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            // Called through a copy, so a watcher may add or remove watchers while it runs. They
            // see each polled event before it is translated, including quit.
            auto watchers = s.watchers;
            for (auto& [id, w] : watchers) w(e);
            if (e.type == SDL_QUIT) {
                Engine::quit();
                continue;
            }
            handleDeviceEvent(s, e);
            RawEvent r;
            if (translate(e, r)) queue.push_back(std::move(r));
        }
    }
    for (auto& r : s.injected) queue.push_back(std::move(r));
    s.injected.clear();

    for (std::size_t i = 0; i < queue.size(); ++i) {
        // For press A, move, release A in one frame, the first two are applied, and the release
        // and everything after it are carried. Stopping here instead of skipping the release keeps
        // the events in order.
        if (!apply(s, queue[i])) {
            s.carried.assign(std::make_move_iterator(queue.begin() + static_cast<long>(i)),
                             std::make_move_iterator(queue.end()));
            break;
        }
        // Carried events are counted when they are finally applied, so each counts once.
        ++s.events;
    }
    buildTouches(s);
    updateAxes(s);
}

// --- keyboard ---
bool Input::getKey(KeyCode k) { return st().held.count(static_cast<std::int32_t>(k)) > 0; }
bool Input::getKeyDown(KeyCode k) { return st().down.count(static_cast<std::int32_t>(k)) > 0; }
bool Input::getKeyUp(KeyCode k) { return st().up.count(static_cast<std::int32_t>(k)) > 0; }
// Covers keys and mouse buttons; fingers and controller buttons do not count.
bool Input::anyKey() {
    auto& s = st();
    return !s.held.empty() || std::any_of(std::begin(s.mouseHeld), std::end(s.mouseHeld), [](bool b) { return b; });
}
bool Input::anyKeyDown() {
    auto& s = st();
    return !s.down.empty() || std::any_of(std::begin(s.mouseDown), std::end(s.mouseDown), [](bool b) { return b; });
}
const std::string& Input::inputString() { return st().text; }
const std::vector<KeyPress>& Input::keyPresses() { return st().presses; }
// Desktops keep text input on all the time (inputString works without a field); phones open and
// close their on-screen keyboard with it.
void Input::startTextInput() {
    if (videoUp() && SDL_HasScreenKeyboardSupport()) SDL_StartTextInput();
}
void Input::stopTextInput() {
    if (videoUp() && SDL_HasScreenKeyboardSupport()) SDL_StopTextInput();
}

// --- mouse ---
namespace {
bool validButton(int b) { return b >= 0 && b < kMouseButtons; }
}  // namespace
bool Input::getMouseButton(int b) { return validButton(b) && st().mouseHeld[b]; }
bool Input::getMouseButtonDown(int b) { return validButton(b) && st().mouseDown[b]; }
bool Input::getMouseButtonUp(int b) { return validButton(b) && st().mouseUp[b]; }
glm::vec2 Input::mousePosition() { return st().mousePos; }
glm::vec2 Input::mouseDelta() { return st().mouseDelta; }
glm::vec2 Input::mouseScrollDelta() { return st().scroll; }
// With video up a mouse is assumed; without it, an injected move or press is needed first.
bool Input::mousePresent() { return st().mouseSeen || videoUp(); }

// --- touches ---
int Input::touchCount() { return static_cast<int>(st().touches.size()); }
Touch Input::getTouch(int index) {
    auto& t = st().touches;
    // A bad index logs an error and gives a default Touch instead of reading outside the list.
    if (index < 0 || index >= static_cast<int>(t.size())) {
        error("Input.getTouch: index " + std::to_string(index) + " out of bounds");
        return {};
    }
    return t[static_cast<std::size_t>(index)];
}
const std::vector<Touch>& Input::touches() { return st().touches; }
bool Input::fingersActive() { return !st().fingers.empty(); }

// --- named buttons and axes ---
bool Input::getButton(const std::string& name) {
    auto* l = axisList(name);
    if (!l) return false;
    return std::any_of(l->begin(), l->end(), [](const AxisEntry& e) { return e.pressed; });
}
bool Input::getButtonDown(const std::string& name) {
    auto* l = axisList(name);
    if (!l) return false;
    bool any = std::any_of(l->begin(), l->end(), [](const AxisEntry& e) { return e.pressed && !e.wasPressed; });
    // Two definitions of one button (Return and Space for "Submit") count as one button.
    bool before = std::any_of(l->begin(), l->end(), [](const AxisEntry& e) { return e.wasPressed; });
    // With Return already held, pressing Space gives no second "Submit" press.
    return any && !before;
}
bool Input::getButtonUp(const std::string& name) {
    auto* l = axisList(name);
    if (!l) return false;
    bool now = std::any_of(l->begin(), l->end(), [](const AxisEntry& e) { return e.pressed; });
    bool before = std::any_of(l->begin(), l->end(), [](const AxisEntry& e) { return e.wasPressed; });
    // The button counts as released once the last of its keys is up.
    return before && !now;
}
float Input::getAxis(const std::string& name) {
    auto* l = axisList(name);
    return l ? strongest(*l, false) : 0.0f;
}
float Input::getAxisRaw(const std::string& name) {
    auto* l = axisList(name);
    return l ? strongest(*l, true) : 0.0f;
}
bool Input::hasAxis(const std::string& name) {
    ensureAxes(st());
    return st().axes.count(name) > 0;
}
void Input::defineAxis(const AxisDefinition& d) {
    auto& s = st();
    ensureAxes(s);
    // Adds to the name's entries instead of replacing them, so a default such as "Jump" keeps its
    // own keys as well.
    s.axes[d.name].push_back(AxisEntry{d});
}
void Input::resetAxes() { addDefaultAxes(st()); }

// --- device ---
glm::vec3 Input::acceleration() {
    auto& s = st();
    // The order is override, then sensor, then arrow keys.
    if (s.accelOverride) return *s.accelOverride;
    if (s.accelerometer) {
        float d[3] = {0, 0, 0};
        // SDL reports metres per second squared, pointing away from the ground at rest. Flipping
        // and dividing gives units of g, so a device lying face up reads about (0, 0, -1).
        if (SDL_SensorGetData(s.accelerometer, d, 3) == 0)
            return glm::vec3(-d[0], -d[1], -d[2]) / SDL_STANDARD_GRAVITY;
    }
    // Without a sensor the arrow keys tilt a device that otherwise lies flat.
    float x = (getKey(KeyCode::RightArrow) ? 1.0f : 0.0f) - (getKey(KeyCode::LeftArrow) ? 1.0f : 0.0f);
    float y = (getKey(KeyCode::UpArrow) ? 1.0f : 0.0f) - (getKey(KeyCode::DownArrow) ? 1.0f : 0.0f);
    return {x, y, -1.0f};
}
void Input::setAcceleration(std::optional<glm::vec3> v) { st().accelOverride = v; }

DeviceOrientation Input::orientationFromName(const std::string& n) {
    static const std::map<std::string, DeviceOrientation> names = {
        {"Portrait", DeviceOrientation::Portrait},
        {"PortraitUpsideDown", DeviceOrientation::PortraitUpsideDown},
        {"LandscapeLeft", DeviceOrientation::LandscapeLeft},
        {"LandscapeRight", DeviceOrientation::LandscapeRight},
        {"FaceUp", DeviceOrientation::FaceUp},
        {"FaceDown", DeviceOrientation::FaceDown},
    };
    auto it = names.find(n);
    return it == names.end() ? DeviceOrientation::Unknown : it->second;
}

DeviceOrientation Input::deviceOrientation() {
    auto& s = st();
    // The override wins, then the display's report, then the stored setting. A missing or unknown
    // setting name ends as LandscapeLeft.
    if (s.orientationOverride) return *s.orientationOverride;
    if (videoUp()) {
        switch (SDL_GetDisplayOrientation(0)) {
            case SDL_ORIENTATION_PORTRAIT: return DeviceOrientation::Portrait;
            case SDL_ORIENTATION_PORTRAIT_FLIPPED: return DeviceOrientation::PortraitUpsideDown;
            case SDL_ORIENTATION_LANDSCAPE: return DeviceOrientation::LandscapeLeft;
            case SDL_ORIENTATION_LANDSCAPE_FLIPPED: return DeviceOrientation::LandscapeRight;
            default: break;  // desktops report none: fall back to the setting
        }
    }
    std::string stored = Settings::getString("DeviceOrientation", "");
    if (stored.empty()) return DeviceOrientation::LandscapeLeft;
    auto o = orientationFromName(stored);
    return o == DeviceOrientation::Unknown ? DeviceOrientation::LandscapeLeft : o;
}
void Input::setDeviceOrientation(std::optional<DeviceOrientation> v) { st().orientationOverride = v; }

// --- frame loop ---
long Input::eventCount() { return st().events; }

bool Input::waitForEvent(int timeoutMs) {
    // SDL knows nothing of injected or carried events, so waiting on it would delay them.
    if (!st().injected.empty() || !st().carried.empty()) return true;
    // Drivers without events of their own (offscreen, dummy) would be polled every millisecond by
    // SDL's wait: a plain sleep costs less.
    const char* driver = videoUp() ? SDL_GetCurrentVideoDriver() : nullptr;
    bool realEvents = driver && std::string(driver) != "offscreen" && std::string(driver) != "dummy";
    // Passing null leaves the event in SDL's queue for beginFrame to poll.
    if (realEvents) return SDL_WaitEventTimeout(nullptr, std::max(0, timeoutMs)) == 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max(0, timeoutMs)));
    return false;
}

int Input::addEventWatcher(std::function<void(const SDL_Event&)> w) {
    auto& s = st();
    // Ids are not reused, so removing with an old id cannot hit a newer watcher.
    int id = s.nextWatcher++;
    s.watchers.emplace_back(id, std::move(w));
    return id;
}
void Input::removeEventWatcher(int id) {
    std::erase_if(st().watchers, [id](auto& p) { return p.first == id; });
}

// --- injection ---
namespace {
// Takes effect at the next beginFrame, behind the events polled from SDL.
void inject(RawEvent e) { st().injected.push_back(std::move(e)); }
}  // namespace
void Input::injectMouseMove(glm::vec2 p) {
    RawEvent e;
    e.type = RawEvent::MouseMove;
    e.pos = p;
    inject(e);
}
void Input::injectMouseDown(glm::vec2 p, int b) {
    // Dropped here because injected events bypass the range check in translate.
    if (!validButton(b)) return;
    RawEvent e;
    e.type = RawEvent::MouseDown;
    e.pos = p;
    e.button = b;
    inject(e);
}
void Input::injectMouseUp(glm::vec2 p, int b) {
    if (!validButton(b)) return;
    RawEvent e;
    e.type = RawEvent::MouseUp;
    e.pos = p;
    e.button = b;
    inject(e);
}
void Input::injectScroll(glm::vec2 d) {
    RawEvent e;
    e.type = RawEvent::Wheel;
    e.pos = d;
    inject(e);
}
// The key stays held until injectKeyUp is called or the device state is cleared.
void Input::injectKeyDown(KeyCode k, bool repeat) {
    RawEvent e;
    e.type = RawEvent::KeyDown;
    e.key = k;
    e.repeat = repeat;
    inject(e);
}
void Input::injectKeyUp(KeyCode k) {
    RawEvent e;
    e.type = RawEvent::KeyUp;
    e.key = k;
    inject(e);
}
void Input::injectText(const std::string& t) {
    RawEvent e;
    e.type = RawEvent::Text;
    e.text = t;
    inject(e);
}
void Input::injectTouch(int fingerId, TouchPhase phase, glm::vec2 p) {
    RawEvent e;
    // Phases other than Began, Ended and Canceled, Stationary among them, are sent as moves.
    e.type = phase == TouchPhase::Began      ? RawEvent::FingerDown
             : phase == TouchPhase::Ended    ? RawEvent::FingerUp
             : phase == TouchPhase::Canceled ? RawEvent::FingerCancel
                                             : RawEvent::FingerMove;
    // Kept apart from SDL's finger ids, which are large numbers.
    e.finger = -1000 - fingerId;
    e.pos = p;
    inject(e);
}

}  // namespace engine
