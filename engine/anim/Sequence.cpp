/*
 * Builds a timeline of tweens and callbacks and plays it by moving each child to its place on the
 * parent's clock. The handle methods turn append, join, insert and prepend into a start time, and
 * place() or placeCallback() stores the item in the order of the calls, not sorted by time.
 * Building works until the sequence has started; from then on locked() turns changes away. While
 * it plays, evaluate() drives the children through gotoTime(), and the parent pointer set by
 * place() keeps the tween manager from stepping them as well.
 */
#include <algorithm>

#include "engine/anim/SequenceCore.h"
#include "engine/core/Log.h"

namespace engine {

namespace tweening {

// The child's length is read once here to extend the sequence, so its delay, duration and loops
// should be set before it is placed. A refused tween leaves the sequence unchanged.
bool SequenceCore::place(const std::shared_ptr<TweenCore>& t, double at) {
    if (locked()) {
        error("Sequence: cannot add to a sequence that has started");
        return false;
    }
    if (!t || t->killed) {
        error("Sequence: cannot add an empty or killed tween");
        return false;
    }
    if (t.get() == this || t->parent) {
        error("Sequence: the tween already belongs to a sequence");
        return false;
    }
    if (t->started) {
        error("Sequence: cannot add a tween that has already started");
        return false;
    }
    // An endless child would report the largest double as its length and push the sequence's end
    // out of reach.
    if (t->loops < 0) {
        warning("Sequence: an endless tween plays one loop inside a sequence");
        t->loops = 1;
    }
    at = std::max(0.0, at);
    t->parent = this;
    t->paused = false;
    items_.push_back({t, {}, at});
    extendTo(at + t->fullDuration());
    lastStart_ = at;
    return true;
}

void SequenceCore::placeCallback(std::function<void()> f, double at) {
    if (locked()) {
        error("Sequence: cannot add to a sequence that has started");
        return;
    }
    at = std::max(0.0, at);
    items_.push_back({nullptr, std::move(f), at});
    extendTo(at);
}

// The last start moves along with the items, so a later join still lines up with the same tween.
// Items at 0 and 1 shifted by 0.5 start at 0.5 and 1.5.
void SequenceCore::shiftAll(double by) {
    if (locked() || by <= 0.0) return;
    for (auto& it : items_) it.at += by;
    duration += by;
    lastStart_ += by;
}

void SequenceCore::extendTo(double end) { duration = std::max(duration, end); }

void SequenceCore::evaluate(double pos, int /*loopIndex*/) {
    double tau = pos;
    // The sequence's own ease bends the whole timeline, so children and callbacks follow the eased
    // position.
    if ((customEase || ease != Ease::Linear) && duration > 0.0)
        tau = static_cast<double>(easeValue(static_cast<float>(pos / duration))) * duration;
    const double before = lastPos_;
    const bool forward = tau >= before;
    lastPos_ = tau;
    auto visit = [&](Item& it) -> bool {
        if (it.tween) {
            TweenCore& c = *it.tween;
            if (c.killed || !c.linkAlive()) return true;
            double end = it.at + c.fullDuration();
            // Already at its end on both sides of this step: leave it, so a later tween of the same
            // value is not overwritten by a finished one.
            if (c.completed && before >= end && tau >= end) return true;
            // A child that begins later gets a negative time here, which makes it rewind if it had
            // started.
            c.gotoTime(tau - it.at);
            return !killed;
        }
        // One end of the range is left out, so a callback sitting on a step boundary fires once.
        // At 0.5, it fires on the step from 0 to 0.5 and not on the one from 0.5 to 1.
        bool crossed = forward ? (it.at > before && it.at <= tau) : (it.at >= tau && it.at < before);
        if (crossed) return fire(it.callback);
        return true;
    };
    // Forward in placing order; backward in reverse, so that the earliest start values win.
    if (forward) {
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (!visit(items_[i])) return;
    } else {
        for (std::size_t i = items_.size(); i-- > 0;)
            if (!visit(items_[i])) return;
    }
}

// Runs from last to first, so where several children move one value, the earliest one's start
// value is written last and stays. Resetting lastPos_ below zero lets a callback at 0 fire again.
void SequenceCore::rewindChildren() {
    for (std::size_t i = items_.size(); i-- > 0;) {
        auto& t = items_[i].tween;
        if (!t || t->killed || !t->started) continue;
        t->rewindNested();
    }
    lastPos_ = -1.0;
}

void SequenceCore::beginLoop(int /*loopIndex*/) { rewindChildren(); }

void SequenceCore::rewindValues() { rewindChildren(); }

}  // namespace tweening

using tweening::SequenceCore;

SequenceCore* Sequence::seq() const {
    if (!core_ || !core_->isSequence()) return nullptr;
    return static_cast<SequenceCore*>(core_.get());
}

Sequence& Sequence::append(const Tween& t) {
    if (auto* s = seq()) s->place(t.core(), s->duration);
    return *this;
}

// Starts with the last placed tween. Callbacks do not move that mark, so append A, appendCallback,
// join B still starts B together with A.
Sequence& Sequence::join(const Tween& t) {
    if (auto* s = seq()) s->place(t.core(), s->lastStart());
    return *this;
}

Sequence& Sequence::insert(float at, const Tween& t) {
    if (auto* s = seq()) s->place(t.core(), at);
    return *this;
}

Sequence& Sequence::prepend(const Tween& t) {
    auto* s = seq();
    if (!s || !t.core()) return *this;
    if (s->locked()) {
        error("Sequence: cannot add to a sequence that has started");
        return *this;
    }
    // Mirrors place(), which cuts an endless tween to one loop; its full length would shift
    // everything by the largest double.
    double length = t.core()->loops < 0 ? t.core()->delay + t.core()->duration : t.core()->fullDuration();
    s->shiftAll(length);
    if (!s->place(t.core(), 0.0)) return *this;
    s->setLastStart(0.0);
    return *this;
}

// A gap needs no item: moving the end is enough, since the next append starts there.
Sequence& Sequence::appendInterval(float seconds) {
    if (auto* s = seq(); s && !s->locked()) s->extendTo(s->duration + std::max(0.0f, seconds));
    return *this;
}

Sequence& Sequence::prependInterval(float seconds) {
    if (auto* s = seq()) s->shiftAll(std::max(0.0f, seconds));
    return *this;
}

Sequence& Sequence::appendCallback(std::function<void()> f) {
    if (auto* s = seq()) s->placeCallback(std::move(f), s->duration);
    return *this;
}

Sequence& Sequence::joinCallback(std::function<void()> f) {
    if (auto* s = seq()) s->placeCallback(std::move(f), s->lastStart());
    return *this;
}

Sequence& Sequence::insertCallback(float at, std::function<void()> f) {
    if (auto* s = seq()) s->placeCallback(std::move(f), at);
    return *this;
}

Sequence& Sequence::prependCallback(std::function<void()> f) {
    if (auto* s = seq()) {
        s->placeCallback(std::move(f), 0.0);
    }
    return *this;
}

namespace tween {

// Registered while still empty, so it has to be filled before the manager's step starts it and
// thereby locks it.
Sequence sequence() {
    auto c = std::make_shared<SequenceCore>();
    tweening::registerTween(c);
    return Sequence(c);
}

}  // namespace tween

}  // namespace engine
