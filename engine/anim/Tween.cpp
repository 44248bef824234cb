/*
 * Runs the tween engine: a frame hook steps the top-level tweens after update, and each turns its
 * elapsed time into a loop and a position to evaluate. registerTween() hands a core to the
 * manager, stepAll() adds the frame's time, and TweenCore::gotoTime() does the work of starting,
 * passing loops, updating and completing. A tween inside a sequence is moved by its parent
 * instead. Callbacks may kill or create tweens at almost any point, so the code checks killed
 * after each one and keeps new tweens apart while stepping. Tween itself is a thin handle whose
 * calls do nothing when it has no core.
 */
#include "engine/anim/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/anim/SequenceCore.h"
#include "engine/core/Component.h"
#include "engine/core/FrameHooks.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

namespace tweening {

namespace {
// Float frame times summed over a second land a hair either side of it; an end within this
// counts as reached, so a one-second tween ends in the sixtieth frame and not the sixty-first.
constexpr double kEndSlack = 1e-5;
// Bounds the catch-up in gotoTime() when a tiny duration meets a long step.
constexpr int kMaxLoopsPerStep = 10000;

// A tween later placed in a sequence stays in roots until the end of the next pass; its parent
// pointer keeps it from being stepped meanwhile.
struct Manager {
    std::vector<std::shared_ptr<TweenCore>> roots;
    std::vector<std::shared_ptr<TweenCore>> pending;  // made while the manager steps
    bool stepping = false;
    int hook = 0;
};

Manager& manager() {
    static Manager m;
    return m;
}

void stepOne(TweenCore& c, double dt) {
    if (c.killed || c.parent) return;
    if (!c.linkAlive()) {
        // Its owner has gone with its scene: no callback may reach it.
        c.killed = true;
        return;
    }
    if (c.paused) return;
    c.elapsed += dt * c.timeScale;
    c.gotoTime(c.elapsed);
    if (!c.killed && c.completed && c.autoKill) c.killNow();
}

// Nothing is added to or erased from roots while the first loop runs: stepping sends new tweens to
// pending, and dead ones are removed at the end. A tween born this frame gets no time, so it
// begins at its start.
void stepAll() {
    Manager& m = manager();
    const long frame = Time::frameCount();
    const double scaled = Time::deltaTime();
    const double real = Time::unscaledDeltaTime();
    m.stepping = true;
    for (std::size_t i = 0; i < m.roots.size(); ++i) {
        TweenCore& c = *m.roots[i];
        stepOne(c, c.bornFrame == frame ? 0.0 : (c.realTime ? real : scaled));
    }
    // Tweens made by callbacks during this pass start now, with no time gone yet.
    while (!m.pending.empty()) {
        // Taken out as a batch because stepping it may fill pending again; the outer loop then
        // picks up the newcomers.
        auto batch = std::move(m.pending);
        m.pending.clear();
        for (auto& c : batch) {
            stepOne(*c, 0.0);
            m.roots.push_back(c);
        }
    }
    m.stepping = false;
    std::erase_if(m.roots, [](const std::shared_ptr<TweenCore>& c) { return c->killed || c->parent; });
}

// Counts the tweens for which f returns true. Tweens inside a sequence are skipped, so kills and
// pauses by target or id reach them only through the sequence itself.
template <class F>
int forEachRoot(F&& f) {
    Manager& m = manager();
    // Copies: a kill may fire callbacks that make or kill other tweens.
    auto all = m.roots;
    all.insert(all.end(), m.pending.begin(), m.pending.end());
    int n = 0;
    for (auto& c : all)
        if (!c->killed && !c->parent && f(*c)) ++n;
    return n;
}
}  // namespace

// The hook is added with the first tween; zero means it is not there yet.
void registerTween(const std::shared_ptr<TweenCore>& core) {
    Manager& m = manager();
    if (!m.hook) m.hook = addFrameHook(FramePhase::AfterUpdate, "tweens", [] { stepAll(); });
    core->bornFrame = Time::frameCount();
    (m.stepping ? m.pending : m.roots).push_back(core);
}

// The flags are needed because an expired weak pointer looks the same as one never set. A tween
// with no link counts as alive.
bool TweenCore::linkAlive() const {
    if (hasLinkComponent) {
        auto c = linkComponent.lock();
        if (!c || c->isDestroyed()) return false;
    }
    if (hasLinkObject) {
        auto g = linkObject.lock();
        if (!g || g->isDestroyed()) return false;
    }
    return true;
}

// The delay counts once, not per loop: delay 1, duration 2 and 3 loops give 7.
double TweenCore::fullDuration() const {
    if (loops < 0) return std::numeric_limits<double>::max();
    return delay + duration * loops;
}

float TweenCore::easeValue(float progress) const {
    if (customEase) return customEase(progress);
    return evaluateEase(ease, progress, easeParams);
}

// Returns false when the tween is dead, and the caller must then stop touching its state.
bool TweenCore::fire(const std::function<void()>& f) {
    if (f) {
        auto keep = shared_from_this();  // the callback may drop the last handle
        f();
    }
    return !killed;
}

// Odd Yoyo loops run backwards: with duration 2, position 0.5 of loop 1 evaluates at 1.5. Clearing
// rewound lets the next rewindNested() restore the values again.
void TweenCore::evaluateLoop(int loopIndex, double pos) {
    double mapped = (loopType == LoopType::Yoyo && loopIndex % 2 == 1) ? duration - pos : pos;
    rewound = false;
    evaluate(mapped, loopIndex);
}

// Moves the tween to t seconds, delay included. It works out the target loop and the position in
// it, ends every loop passed on the way, evaluates the final position and then settles completion.
void TweenCore::gotoTime(double t) {
    if (killed) return;
    if (t < delay) {
        // Only a sequence going back over a nested tween gets here after it has started.
        rewindNested();
        return;
    }
    double local = t - delay;
    // Start values are taken on the first step past the delay, not when the tween is made, so
    // changes made during the delay count.
    if (!started) {
        started = true;
        startValues();
        if (!fire(onStartFn)) return;
    }
    int targetLoop = 0;
    double pos = 0.0;
    bool finished = false;
    // Handled apart to avoid dividing by zero. A finite tween finishes at once, while an endless
    // one stays in loop 0 and does not complete.
    if (duration <= 0.0) {
        targetLoop = loops < 0 ? 0 : std::max(0, loops - 1);
        finished = loops >= 0;
    } else if (loops >= 0 && local >= duration * loops - kEndSlack) {
        targetLoop = std::max(0, loops - 1);
        pos = duration;
        finished = true;
    } else {
        // With duration 2 and local time 5, two whole loops have passed and the position is 1 in
        // loop 2.
        double whole = std::floor(local / duration);
        pos = local - whole * duration;
        // Within the slack of a loop's end counts as that end.
        if (duration - pos < kEndSlack) {
            whole += 1.0;
            pos = 0.0;
        }
        // Capped before the cast, since a double too large for an int has no defined conversion.
        targetLoop = static_cast<int>(std::min(whole, static_cast<double>(std::numeric_limits<int>::max() / 2)));
    }
    // After too large a jump the loops between are skipped, and only the one just before the
    // target is ended with its callback.
    if (targetLoop - loop > kMaxLoopsPerStep) loop = targetLoop - 1;
    // Every loop passed since the last step ends in turn, with its callback.
    while (loop < targetLoop) {
        evaluateLoop(loop, duration);
        if (killed) return;
        ++loop;
        if (!fire(onStepCompleteFn)) return;
        // A Yoyo loop carries on from where the last one ended, so nothing is put back.
        if (loopType != LoopType::Yoyo) beginLoop(loop);
        if (killed) return;
    }
    if (loop > targetLoop) loop = targetLoop;  // a sequence went back
    evaluateLoop(loop, pos);
    if (killed) return;
    if (!fire(onUpdateFn)) return;
    // The last loop's step callback comes before onComplete, and completed keeps both from firing
    // again at the end. Moving back before the end clears it, so the tween can complete once more.
    if (finished) {
        if (!completed) {
            completed = true;
            if (!fire(onStepCompleteFn)) return;
            fire(onCompleteFn);
        }
    } else {
        completed = false;
    }
}

// Marked dead first, so a nested kill returns at once. The callback is moved out, which makes it
// run once and frees what it captured, and keep holds the core in case the callback drops the last
// handle.
void TweenCore::killNow() {
    if (killed) return;
    killed = true;
    if (onKillFn) {
        auto f = std::move(onKillFn);
        onKillFn = nullptr;
        auto keep = shared_from_this();
        f();
    }
}

// A finite tween jumps to its end through gotoTime(), so the remaining loops and callbacks still
// run. A nested tween is not killed here even with autoKill, because its sequence may go back over
// it.
void TweenCore::completeNow() {
    if (killed) return;
    if (!linkAlive()) {
        killed = true;
        return;
    }
    if (loops < 0) {
        // An endless tween ends the loop it is in.
        if (!started) gotoTime(delay);
        if (killed) return;
        evaluateLoop(loop, duration);
        if (killed) return;
        completed = true;
        fire(onCompleteFn);
    } else {
        elapsed = fullDuration();
        gotoTime(elapsed);
    }
    if (!killed && completed && autoKill && !parent) killNow();
}

// A sequence calls this on each step that lies before the child's start. The rewound flag restores
// the values once, so they do not keep overwriting another tween of the same value.
void TweenCore::rewindNested() {
    if (started && !rewound) {
        loop = 0;
        rewindValues();
        rewound = true;
    }
    completed = false;
}

// Restores the values even if already rewound. started stays set, so a replay waits out the delay
// again but does not take new start values or fire onStart.
void TweenCore::rewindNow() {
    elapsed = 0.0;
    completed = false;
    if (started) {
        loop = 0;
        rewindValues();
        rewound = true;
    }
}

void bindToComponent(TweenCore& core, Component& c) {
    core.target = tween::targetOf(c);
    core.targetObject = &c.gameObject();
    core.linkComponent = c.weak_from_this();
    core.hasLinkComponent = true;
}

}  // namespace tweening

using tweening::TweenCore;

// --- the handle ---

Tween& Tween::setEase(Ease ease) {
    if (core_) {
        core_->ease = ease;
        core_->customEase = nullptr;
    }
    return *this;
}

Tween& Tween::setEase(Ease ease, float overshootOrAmplitude, float period) {
    if (core_) {
        core_->ease = ease;
        core_->customEase = nullptr;
        core_->easeParams.overshoot = overshootOrAmplitude;
        core_->easeParams.amplitude = overshootOrAmplitude;
        core_->easeParams.period = period;
    }
    return *this;
}

// A custom function wins over the named ease; passing an empty one brings the named ease back.
Tween& Tween::setEase(EaseFunction ease) {
    if (core_) core_->customEase = std::move(ease);
    return *this;
}

Tween& Tween::setDelay(float seconds) {
    if (core_) core_->delay = std::max(0.0f, seconds);
    return *this;
}

// Any negative count is stored as -1 for endless, and zero becomes one loop.
Tween& Tween::setLoops(int loops, LoopType type) {
    if (core_) {
        core_->loops = loops < 0 ? -1 : std::max(1, loops);
        core_->loopType = type;
    }
    return *this;
}

Tween& Tween::setRelative(bool relative) {
    if (core_) core_->relative = relative;
    return *this;
}

// Refused after the start, because the start values have been taken by then.
Tween& Tween::from(bool relative) {
    if (core_) {
        if (core_->started) {
            error("Tween::from: the tween has already started");
            return *this;
        }
        core_->isFrom = true;
        core_->relative = relative;
    }
    return *this;
}

Tween& Tween::setRealTime(bool realTime) {
    if (core_) core_->realTime = realTime;
    return *this;
}

// Not below zero, so elapsed time cannot run backwards; zero holds the tween where it is.
Tween& Tween::setTimeScale(float scale) {
    if (core_) core_->timeScale = std::max(0.0f, scale);
    return *this;
}

Tween& Tween::setTarget(const void* target) {
    if (core_) core_->target = target;
    return *this;
}

// Fills in the target only where none is set, so an earlier setTarget() keeps its say in kill().
Tween& Tween::setLink(Component& component) {
    if (core_) {
        core_->linkComponent = component.weak_from_this();
        core_->hasLinkComponent = true;
        if (!core_->target) core_->target = tween::targetOf(component);
        if (!core_->targetObject) core_->targetObject = &component.gameObject();
    }
    return *this;
}

Tween& Tween::setLink(GameObject& object) {
    if (core_) {
        core_->linkObject = object.weak_from_this();
        core_->hasLinkObject = true;
        if (!core_->targetObject) core_->targetObject = &object;
    }
    return *this;
}

Tween& Tween::setAutoKill(bool autoKill) {
    if (core_) core_->autoKill = autoKill;
    return *this;
}

Tween& Tween::setId(std::string id) {
    if (core_) core_->id = std::move(id);
    return *this;
}

Tween& Tween::onStart(std::function<void()> f) {
    if (core_) core_->onStartFn = std::move(f);
    return *this;
}
Tween& Tween::onUpdate(std::function<void()> f) {
    if (core_) core_->onUpdateFn = std::move(f);
    return *this;
}
Tween& Tween::onStepComplete(std::function<void()> f) {
    if (core_) core_->onStepCompleteFn = std::move(f);
    return *this;
}
Tween& Tween::onComplete(std::function<void()> f) {
    if (core_) core_->onCompleteFn = std::move(f);
    return *this;
}
Tween& Tween::onKill(std::function<void()> f) {
    if (core_) core_->onKillFn = std::move(f);
    return *this;
}

void Tween::play() {
    if (core_) core_->paused = false;
}
void Tween::pause() {
    if (core_) core_->paused = true;
}
void Tween::togglePause() {
    if (core_) core_->paused = !core_->paused;
}

void Tween::restart() {
    if (!core_ || core_->killed) return;
    core_->rewindNow();
    core_->paused = false;
}

void Tween::rewind() {
    if (!core_ || core_->killed) return;
    core_->rewindNow();
    core_->paused = true;
}

// With autoKill, completing has already killed the tween and the second call does nothing.
void Tween::kill(bool complete) {
    if (!core_ || core_->killed) return;
    if (complete) core_->completeNow();
    core_->killNow();
}

void Tween::complete() {
    if (core_) core_->completeNow();
}

// Seconds count from before the delay. A nested tween is left alone because its sequence decides
// its position. Storing elapsed makes the next step carry on from here.
void Tween::gotoTime(float seconds, bool andPlay) {
    if (!core_ || core_->killed || core_->parent) return;
    if (!core_->linkAlive()) {
        core_->killed = true;
        return;
    }
    double t = std::clamp(static_cast<double>(seconds), 0.0, core_->fullDuration());
    core_->elapsed = t;
    core_->gotoTime(t);
    if (andPlay) core_->paused = false;
}

bool Tween::isActive() const { return core_ && !core_->killed; }
bool Tween::isPlaying() const { return isActive() && !core_->paused && !core_->completed; }
bool Tween::isComplete() const { return core_ && core_->completed; }
bool Tween::hasStarted() const { return core_ && core_->started; }

float Tween::duration(bool includeLoops) const {
    if (!core_) return 0.0f;
    if (!includeLoops) return static_cast<float>(core_->duration);
    if (core_->loops < 0) return -1.0f;
    return static_cast<float>(core_->duration * core_->loops);
}

float Tween::elapsed() const {
    if (!core_) return 0.0f;
    return static_cast<float>(std::max(0.0, core_->elapsed - core_->delay));
}

// loop stops at the last index, 2 for three loops, so a completed tween reports its loop count
// instead.
int Tween::completedLoops() const {
    if (!core_) return 0;
    return core_->completed ? std::max(core_->loops, 0) : core_->loop;
}

const std::string& Tween::id() const {
    static const std::string none;
    return core_ ? core_->id : none;
}

// Holds the tween weakly, so waiting does not keep it alive, and a tween that is killed or gone
// also ends the wait.
WaitAwaiter Tween::waitForCompletion() const {
    std::weak_ptr<TweenCore> w = core_;
    return until([w] {
        auto c = w.lock();
        return !c || c->killed || c->completed;
    });
}

WaitAwaiter Tween::waitForKill() const {
    std::weak_ptr<TweenCore> w = core_;
    return until([w] {
        auto c = w.lock();
        return !c || c->killed;
    });
}

// --- module functions ---

namespace tween {

namespace {
class DelayCore : public TweenCore {
protected:
    void evaluate(double, int) override {}
};
}  // namespace

// The wait is stored as the duration and not as the delay, so onComplete fires when it runs out;
// zero fires on the first step.
Tween delayedCall(float delay, std::function<void()> f, bool realTime) {
    auto c = std::make_shared<DelayCore>();
    c->duration = std::max(0.0f, delay);
    c->ease = Ease::Linear;
    c->realTime = realTime;
    c->onCompleteFn = std::move(f);
    tweening::registerTween(c);
    return Tween(c);
}

// Casting to void gives the address of the whole object, so a component compares equal whichever
// base it is seen through.
const void* targetOf(const Component& c) { return dynamic_cast<const void*>(&c); }

// Null is turned away because it would match every tween without a target. Comparing the object
// too means that killing by GameObject also reaches tweens bound to its components.
int kill(const void* target, bool complete) {
    if (!target) return 0;
    return tweening::forEachRoot([&](TweenCore& c) {
        if (c.target != target && c.targetObject != target) return false;
        if (complete) c.completeNow();
        c.killNow();
        return true;
    });
}

int kill(const Component& target, bool complete) { return kill(targetOf(target), complete); }
int kill(const GameObject& target, bool complete) { return kill(static_cast<const void*>(&target), complete); }

int killById(const std::string& id, bool complete) {
    return tweening::forEachRoot([&](TweenCore& c) {
        if (c.id != id) return false;
        if (complete) c.completeNow();
        c.killNow();
        return true;
    });
}

int killAll(bool complete) {
    return tweening::forEachRoot([&](TweenCore& c) {
        if (complete) c.completeNow();
        c.killNow();
        return true;
    });
}

// Returns how many were running before, not how many are paused now.
int pauseAll() {
    return tweening::forEachRoot([](TweenCore& c) {
        bool was = !c.paused;
        c.paused = true;
        return was;
    });
}

int playAll() {
    return tweening::forEachRoot([](TweenCore& c) {
        bool was = c.paused;
        c.paused = false;
        return was;
    });
}

// Paused tweens, and completed ones kept because autoKill is off, do not count.
bool isTweening(const void* target) {
    return target && tweening::forEachRoot([&](TweenCore& c) {
               return !c.paused && !c.completed && (c.target == target || c.targetObject == target);
           }) > 0;
}

bool isTweening(const Component& target) { return isTweening(targetOf(target)); }

// Paused tweens count; those whose owner is gone do not, even before the next step marks them
// dead.
int activeCount() {
    return tweening::forEachRoot([](TweenCore& c) { return c.linkAlive(); });
}

}  // namespace tween

}  // namespace engine
