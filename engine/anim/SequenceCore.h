#pragma once
// Internal to the tween engine: the timeline behind a Sequence handle.
#include <functional>
#include <memory>
#include <vector>

#include "engine/anim/Tween.h"

namespace engine::tweening {

class SequenceCore : public TweenCore {
public:
    SequenceCore() : TweenCore(true) { ease = Ease::Linear; }

    struct Item {
        std::shared_ptr<TweenCore> tween;  // none for a callback
        std::function<void()> callback;
        double at = 0.0;
    };

    // False (with an error line) when the item cannot be placed.
    bool place(const std::shared_ptr<TweenCore>& t, double at);
    void placeCallback(std::function<void()> f, double at);
    void shiftAll(double by);
    void extendTo(double end);
    double lastStart() const { return lastStart_; }
    void setLastStart(double at) { lastStart_ = at; }
    bool locked() const { return started; }

protected:
    void evaluate(double pos, int loopIndex) override;
    void beginLoop(int loopIndex) override;
    void rewindValues() override;

private:
    void rewindChildren();
    std::vector<Item> items_;
    double lastStart_ = 0.0;
    double lastPos_ = -1.0;  // before the start: a callback at 0 fires on the first step
};

}  // namespace engine::tweening
