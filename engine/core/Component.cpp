/*
 * Drives a component through its life cycle and runs its routines and its timed calls by name. The
 * run methods use flags so that awake, start and destroy happen once and enable and disable calls
 * stay paired. Named operations tie the rest together: a due invoke goes through call(), and an
 * operation that yields a routine hands it to startCoroutine(). The step methods are meant to be
 * called repeatedly with time moving on, and they work from copies because the code they run may
 * change the lists.
 */
#include "engine/core/Component.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace engine {

Component::~Component() = default;

// Only the enabled flag and the operations carry over. Owner, life-cycle flags, routines and
// invokes start at their defaults, so the copy must be attached and awoken in its own right.
Component::Component(const Component& other)
    : std::enable_shared_from_this<Component>(), enabled_(other.enabled_), operations_(other.operations_) {}

Transform& Component::transform() const { return gameObject_->transform(); }

bool Component::isActiveAndEnabled() const {
    return !destroyed_ && enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Without a loaded scene and an active object only the flag changes; runEnable() reads it when
    // the object is activated later.
    if (!gameObject_ || destroyed_ || !gameObject_->sceneReady() || !gameObject_->activeInHierarchy()) return;
    if (enabled) {
        runAwake();
        runEnable();
    } else if (enableCalled_) {
        // Cleared before the callback, so a nested disable or destroy can't call onDisable()
        // twice. Routines keep running here, unlike in runDisable().
        enableCalled_ = false;
        onDisable();
    }
}

void Component::runAwake() {
    if (awoken_ || destroyed_) return;
    awoken_ = true;
    awake();
}

void Component::runStart() {
    if (started_ || destroyed_) return;
    started_ = true;
    start();
}

void Component::runEnable() {
    if (destroyed_ || !enabled_ || enableCalled_) return;
    enableCalled_ = true;
    onEnable();
}

void Component::runDisable() {
    if (enableCalled_) {
        enableCalled_ = false;
        onDisable();
    }
    // Routines end when their object goes inactive.
    stopAllCoroutines();
}

void Component::runDestroy() {
    if (destroyed_) return;
    if (enableCalled_) {
        enableCalled_ = false;
        onDisable();
    }
    // Set after onDisable() but before routines are stopped and onDestroy() runs, so that
    // onDestroy() can't start new routines. A component that never awoke gets no onDestroy().
    destroyed_ = true;
    stopAllCoroutines();
    invokes_.clear();
    if (awoken_) onDestroy();
}

Coroutine Component::startCoroutine(Routine r, std::string name) {
    if (destroyed_ || !gameObject_ || !gameObject_->activeInHierarchy()) {
        warning("Coroutine couldn't be started because the the game object '" +
                (gameObject_ ? gameObject_->name() : std::string("?")) + "' is inactive!");
        return {};
    }
    auto runner = routines::start(std::move(r), this, std::move(name));
    Coroutine c(runner);
    // A routine may already be over when start returns, and then there is nothing to step.
    if (!runner->done && !runner->stopped) routines_.push_back(std::move(runner));
    return c;
}

Coroutine Component::startCoroutine(const std::string& name, const Value& arg) {
    auto it = operations_.find(name);
    if (it == operations_.end()) {
        error("Coroutine '" + name + "' couldn't be started: no such routine on '" +
              (gameObject_ ? gameObject_->name() : std::string("?")) + "'");
        return {};
    }
    auto result = it->second(*this, arg);
    if (!result) return {};
    return startCoroutine(std::move(*result), name);
}

void Component::stopCoroutine(const Coroutine& c) {
    if (auto r = c.runner().lock()) r->stopped = true;
    // A routine that is being resumed right now stays listed, marked as stopped, until
    // stepRoutines() sweeps it out.
    std::erase_if(routines_, [](const auto& r) { return r->stopped && !r->resuming; });
}

void Component::stopCoroutine(const std::string& name) {
    for (auto& r : routines_)
        if (r->name == name) r->stopped = true;
    std::erase_if(routines_, [](const auto& r) { return r->stopped && !r->resuming; });
}

void Component::stopAllCoroutines() {
    for (auto& r : routines_) r->stopped = true;
    // A routine that stops itself is still on the stack: it is dropped once it has suspended.
    std::erase_if(routines_, [](const auto& r) { return !r->resuming; });
}

std::size_t Component::runningRoutines() const {
    std::size_t n = 0;
    for (auto& r : routines_)
        if (!r->done && !r->stopped) ++n;
    return n;
}

void Component::stepRoutines(WaitKind phase) {
    if (routines_.empty()) return;
    // Resumed routines may start or stop others and so change routines_. The copied pointers also
    // keep each runner alive during the loop, and routines added meanwhile are not stepped in this
    // pass.
    auto snapshot = routines_;
    for (auto& r : snapshot) {
        if (destroyed_) break;
        r->step(phase);
    }
    std::erase_if(routines_, [](const auto& r) { return (r->done || r->stopped) && !r->resuming; });
}

void Component::expose(const std::string& name, Operation op) { operations_[name] = std::move(op); }

bool Component::call(const std::string& name, const Value& arg) {
    auto it = operations_.find(name);
    if (it == operations_.end()) return false;
    auto op = it->second;  // the operation may replace itself
    auto result = op(*this, arg);
    if (result) startCoroutine(std::move(*result), name);
    return true;
}

void Component::invoke(const std::string& name, float delay) {
    invokes_.push_back({name, static_cast<double>(Time::time()) + delay, -1.0f});
}

void Component::invokeRepeating(const std::string& name, float delay, float period) {
    // A period of 0 or less becomes 0, which stepInvokes() treats as a single call.
    invokes_.push_back({name, static_cast<double>(Time::time()) + delay, std::max(period, 0.0f)});
}

void Component::cancelInvoke() { invokes_.clear(); }

void Component::cancelInvoke(const std::string& name) {
    std::erase_if(invokes_, [&](const PendingInvoke& p) { return p.name == name; });
}

bool Component::isInvoking() const { return !invokes_.empty(); }

bool Component::isInvoking(const std::string& name) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](const PendingInvoke& p) { return p.name == name; });
}

void Component::stepInvokes() {
    if (invokes_.empty()) return;
    // The small tolerance keeps rounding in the clock from pushing a call back by a frame.
    double now = Time::time() + 1e-6;
    // Fire in time order; a call may add or cancel invokes, so work from a copy of what is due.
    std::vector<PendingInvoke> due;
    for (auto it = invokes_.begin(); it != invokes_.end();) {
        if (it->at <= now) {
            due.push_back(*it);
            if (it->period > 0.0f) {
                // Counts from the planned time rather than from now, so the rhythm doesn't drift.
                // Each pass fires an entry once: due at 1.0 with period 0.5 and now 2.2, it fires
                // and moves to 1.5, then fires again in the next pass.
                it->at += it->period;
                ++it;
            } else {
                it = invokes_.erase(it);
            }
        } else {
            ++it;
        }
    }
    // Stable, so calls due at the same time keep the order in which they were requested.
    std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
    for (auto& d : due) {
        if (destroyed_) return;
        if (!call(d.name))
            error("Trying to Invoke method: " + (gameObject_ ? gameObject_->name() : std::string("?")) + "." + d.name +
                  " couldn't be called.");
    }
}

}  // namespace engine
