#pragma once
// Tweens: a value moved from where it is to where it should be over a time, with an ease, delay,
// loops and callbacks; sequences put tweens and callbacks on one timeline. Everything runs on
// scaled time (it stands still at time scale 0) unless setRealTime() asks for real time.
//
//   Tween t = tween::moveY(jorvo.transform(), -10.0f, 0.5f).setEase(Ease::InQuad);
//   Sequence s = tween::sequence();
//   s.append(tween::moveX(tr, x, 0.5f)).join(tween::moveY(tr, y, 0.6f).setEase(Ease::InQuad))
//    .append(tween::moveY(tr, -10.0f, 0.5f)).onComplete([] { ... });
//
// Timing: a tween's clock starts at the end of the frame in which it was made (the frame hook after
// update, routines and late update). Made in frame N, a one-second tween at 60 frames a second ends
// in frame N + 60, exactly under the virtual clock. Start values are read when a tween starts (after
// its delay; inside a sequence when the sequence reaches it), not when it is made.
//
// Handles are cheap to copy; an empty or killed handle does nothing. A tween tied to a component
// (every shortcut is tied to its target) dies quietly with it, so no callback reaches a dead scene.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Ease.h"
#include "engine/core/Routine.h"
#include "engine/render/Color.h"

namespace engine {

class Component;
class GameObject;

enum class LoopType {
    Restart,      // every loop starts again from the start value
    Yoyo,         // every other loop plays backwards
    Incremental,  // every loop goes on from where the last ended (tweens only; sequences restart)
};

namespace tweening {
class TweenCore;
class SequenceCore;
}  // namespace tweening

class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<tweening::TweenCore> core) : core_(std::move(core)) {}

    // --- settings: give them before the tween starts ---
    Tween& setEase(Ease ease);
    // Back: overshoot; elastic: amplitude and period.
    Tween& setEase(Ease ease, float overshootOrAmplitude, float period = 0.0f);
    Tween& setEase(EaseFunction ease);
    Tween& setDelay(float seconds);
    // loops < 0: endless.
    Tween& setLoops(int loops, LoopType type = LoopType::Restart);
    // The end value is taken as an offset from the start value.
    Tween& setRelative(bool relative = true);
    // Plays from the given value to the current one (the from value is applied when it starts).
    Tween& from(bool relative = false);
    // Real (unscaled) time: moves while the game is paused at time scale 0.
    Tween& setRealTime(bool realTime = true);
    Tween& setTimeScale(float scale);
    // What kill(target) finds it by; the shortcuts set their component.
    Tween& setTarget(const void* target);
    // Killed quietly when the component or object is destroyed.
    Tween& setLink(Component& component);
    Tween& setLink(GameObject& object);
    // A finished tween is killed unless told otherwise (so it can be restarted).
    Tween& setAutoKill(bool autoKill);
    Tween& setId(std::string id);

    // --- callbacks ---
    Tween& onStart(std::function<void()> f);
    Tween& onUpdate(std::function<void()> f);
    Tween& onStepComplete(std::function<void()> f);  // end of every loop
    Tween& onComplete(std::function<void()> f);
    Tween& onKill(std::function<void()> f);

    // --- control ---
    void play();
    void pause();
    void togglePause();
    // Back to the start and playing again (start values are kept).
    void restart();
    // Back to the start, paused.
    void rewind();
    // Stops it for good; with complete, first jumps to the end (firing its callbacks).
    void kill(bool complete = false);
    // Jumps to the end and fires onComplete; an endless tween ends its current loop.
    void complete();
    // Jumps to a time (delay and loops included).
    void gotoTime(float seconds, bool andPlay = false);

    // --- state ---
    bool valid() const { return static_cast<bool>(core_); }
    bool isActive() const;  // made and not killed
    bool isPlaying() const;
    bool isComplete() const;
    bool hasStarted() const;
    // One loop, or every loop (negative when endless); the delay is not counted.
    float duration(bool includeLoops = true) const;
    // Time since it started (after its delay), loops included.
    float elapsed() const;
    int completedLoops() const;
    const std::string& id() const;

    // `co_await t.waitForCompletion();` ends when it completes or is killed.
    WaitAwaiter waitForCompletion() const;
    WaitAwaiter waitForKill() const;

    const std::shared_ptr<tweening::TweenCore>& core() const { return core_; }
    bool operator==(const Tween& o) const { return core_ == o.core_; }

protected:
    std::shared_ptr<tweening::TweenCore> core_;
};

// Redeclares the chained settings of Tween so that they keep a Sequence's type.
#define LUMORA_SEQUENCE_CHAIN(name, params, args) \
    Sequence& name params {                       \
        Tween::name args;                         \
        return *this;                             \
    }

// A timeline of tweens, callbacks and gaps. A tween placed in a sequence belongs to it: the
// sequence's clock drives it and its own real-time flag and time scale are not used.
class Sequence : public Tween {
public:
    Sequence() = default;
    explicit Sequence(std::shared_ptr<tweening::TweenCore> core) : Tween(std::move(core)) {}

    // At the end of the timeline so far.
    Sequence& append(const Tween& t);
    // At the start of the last appended (or inserted, or prepended) item.
    Sequence& join(const Tween& t);
    // At a time from the start of the timeline.
    Sequence& insert(float at, const Tween& t);
    // At the start; everything already there moves later by its length.
    Sequence& prepend(const Tween& t);
    Sequence& appendInterval(float seconds);
    Sequence& prependInterval(float seconds);
    Sequence& appendCallback(std::function<void()> f);
    Sequence& joinCallback(std::function<void()> f);
    Sequence& insertCallback(float at, std::function<void()> f);
    Sequence& prependCallback(std::function<void()> f);

    LUMORA_SEQUENCE_CHAIN(setEase, (Ease e), (e))
    LUMORA_SEQUENCE_CHAIN(setDelay, (float s), (s))
    LUMORA_SEQUENCE_CHAIN(setLoops, (int n, LoopType type = LoopType::Restart), (n, type))
    LUMORA_SEQUENCE_CHAIN(setRealTime, (bool r = true), (r))
    LUMORA_SEQUENCE_CHAIN(setTimeScale, (float s), (s))
    LUMORA_SEQUENCE_CHAIN(setTarget, (const void* t), (t))
    LUMORA_SEQUENCE_CHAIN(setLink, (Component & c), (c))
    LUMORA_SEQUENCE_CHAIN(setLink, (GameObject & g), (g))
    LUMORA_SEQUENCE_CHAIN(setAutoKill, (bool a), (a))
    LUMORA_SEQUENCE_CHAIN(setId, (std::string id), (std::move(id)))
    LUMORA_SEQUENCE_CHAIN(onStart, (std::function<void()> f), (std::move(f)))
    LUMORA_SEQUENCE_CHAIN(onUpdate, (std::function<void()> f), (std::move(f)))
    LUMORA_SEQUENCE_CHAIN(onStepComplete, (std::function<void()> f), (std::move(f)))
    LUMORA_SEQUENCE_CHAIN(onComplete, (std::function<void()> f), (std::move(f)))
    LUMORA_SEQUENCE_CHAIN(onKill, (std::function<void()> f), (std::move(f)))

private:
    tweening::SequenceCore* seq() const;
};

#undef LUMORA_SEQUENCE_CHAIN

namespace tween {

Sequence sequence();

// Calls f after a delay (scaled seconds unless realTime); kill the handle to call it off.
Tween delayedCall(float delay, std::function<void()> f, bool realTime = false);

// Kills every tween whose target is the given one (a component's tweens also by its object).
// Tweens inside sequences belong to their sequence and are left alone. Returns how many.
int kill(const void* target, bool complete = false);
int kill(const Component& target, bool complete = false);
int kill(const GameObject& target, bool complete = false);
int killById(const std::string& id, bool complete = false);
int killAll(bool complete = false);
int pauseAll();
int playAll();
bool isTweening(const void* target);
bool isTweening(const Component& target);
// Live top-level tweens and sequences.
int activeCount();

// What a component target is found by (its whole object's address).
const void* targetOf(const Component& c);

}  // namespace tween

namespace tweening {

// The shared part of tweens and sequences; internal to the tween engine and its shortcuts.
class TweenCore : public std::enable_shared_from_this<TweenCore> {
public:
    virtual ~TweenCore() = default;

    // --- settings ---
    double delay = 0.0;
    double duration = 0.0;  // one loop
    int loops = 1;          // < 0: endless
    LoopType loopType = LoopType::Restart;
    Ease ease = kDefaultEase;
    EaseParams easeParams;
    EaseFunction customEase;
    bool realTime = false;
    float timeScale = 1.0f;
    bool autoKill = true;
    bool relative = false;
    bool isFrom = false;
    const void* target = nullptr;
    const void* targetObject = nullptr;
    std::weak_ptr<Component> linkComponent;
    std::weak_ptr<GameObject> linkObject;
    bool hasLinkComponent = false, hasLinkObject = false;
    std::string id;
    std::function<void()> onStartFn, onUpdateFn, onStepCompleteFn, onCompleteFn, onKillFn;

    // --- state ---
    SequenceCore* parent = nullptr;
    bool started = false;
    bool completed = false;
    bool killed = false;
    bool paused = false;
    bool rewound = true;  // showing its start values (nested tweens rewind once, not every frame)
    int loop = 0;
    double elapsed = 0.0;  // top level: time since its clock started, delay included
    long bornFrame = -1;

    bool linkAlive() const;
    double fullDuration() const;  // delay included; huge when endless
    float easeValue(float progress) const;

    // Moves to a time since the start of its clock (delay included), firing what it passes.
    void gotoTime(double t);
    void killNow();
    void completeNow();
    void rewindNow();
    // Shows the start values once (a sequence going back over it or starting a loop again).
    void rewindNested();
    bool isSequence() const { return sequence_; }

protected:
    explicit TweenCore(bool sequence = false) : sequence_(sequence) {}
    // Reads start values; called once, when the tween first starts.
    virtual void startValues() {}
    // Shows the state at pos (0..duration) of a loop, yoyo already folded in.
    virtual void evaluate(double pos, int loopIndex) = 0;
    // A restarting loop begins again.
    virtual void beginLoop(int /*loopIndex*/) {}
    // Back to the start values.
    virtual void rewindValues() { evaluate(0.0, 0); }
    // Calls a callback; false when the tween was killed by it.
    bool fire(const std::function<void()>& f);

private:
    void evaluateLoop(int loopIndex, double pos);
    bool sequence_;
};

// Top-level tweens are stepped by the manager once per frame.
void registerTween(const std::shared_ptr<TweenCore>& core);

// How a value type adds, subtracts and scales; numbers and glm vectors use their operators.
template <class T>
struct ValueOps {
    static T add(const T& a, const T& b) { return a + b; }
    static T sub(const T& a, const T& b) { return a - b; }
    static T lerpBy(const T& start, const T& change, float k) { return start + change * k; }
};

template <>
struct ValueOps<Color> {
    static Color add(const Color& a, const Color& b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
    static Color sub(const Color& a, const Color& b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }
    static Color lerpBy(const Color& s, const Color& c, float k) {
        return {s.r + c.r * k, s.g + c.g * k, s.b + c.b * k, s.a + c.a * k};
    }
};

// A value read through a getter and written through a setter.
template <class T>
class ValueTween : public TweenCore {
public:
    std::function<T()> getter;
    std::function<void(const T&)> setter;
    T endValue{};
    T startValue{};
    T change{};

    void startValues() override {
        T current = getter();
        if (isFrom) {
            startValue = relative ? ValueOps<T>::add(current, endValue) : endValue;
            endValue = current;
        } else {
            startValue = current;
            if (relative) endValue = ValueOps<T>::add(current, endValue);
        }
        change = ValueOps<T>::sub(endValue, startValue);
        adjustStart();
        if (isFrom) setter(startValue);
    }

    void evaluate(double pos, int loopIndex) override {
        float p = duration > 0.0 ? static_cast<float>(pos / duration) : 1.0f;
        float k = easeValue(p);
        if (loopType == LoopType::Incremental) k += static_cast<float>(loopIndex);
        setter(ValueOps<T>::lerpBy(startValue, change, k));
    }

protected:
    virtual void adjustStart() {}
};

template <class T>
std::shared_ptr<ValueTween<T>> makeValueTween(std::function<T()> get, std::function<void(const T&)> set, T end,
                                              float duration) {
    auto c = std::make_shared<ValueTween<T>>();
    c->getter = std::move(get);
    c->setter = std::move(set);
    c->endValue = end;
    c->duration = duration > 0.0f ? duration : 0.0f;
    registerTween(c);
    return c;
}

// Ties a tween to a component: its target and its life.
void bindToComponent(TweenCore& core, Component& c);

}  // namespace tweening

}  // namespace engine
