/*
 * Steps small scenes through a test engine and checks callback order, scene loading, routine
 * timing and calls by name. The usual shape is to register a scene with a builder function, load
 * it, run frames or seconds, then compare what the behaviours recorded. Recorder writes to the
 * shared list g_calls, while the other behaviours keep results in their own fields. Loads,
 * destroys and waits take effect as frames run, so the frame counts between checks are part of
 * what is tested.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Cancellation.h"
#include "engine/core/Time.h"
#include "engine/testing/TestEngine.h"

using namespace engine;

namespace {
// Shared by all Recorders, so calls on different objects land in one true order. It outlives a
// test, so a test clears it before the calls it wants to compare.
std::vector<std::string> g_calls;

class Recorder : public Behaviour {
public:
    explicit Recorder(std::string tag) : tag_(std::move(tag)) {}
    void awake() override { g_calls.push_back(tag_ + ".awake"); }
    void onEnable() override { g_calls.push_back(tag_ + ".enable"); }
    void start() override { g_calls.push_back(tag_ + ".start"); }
    void update() override {
        // Only the first update is logged, so the expected lists do not depend on how many frames
        // have run.
        if (updates_++ == 0) g_calls.push_back(tag_ + ".update");
    }
    void onDisable() override { g_calls.push_back(tag_ + ".disable"); }
    void onDestroy() override { g_calls.push_back(tag_ + ".destroy"); }

private:
    std::string tag_;
    int updates_ = 0;
};

// A routine counting frames until it is stopped.
class Ticker : public Behaviour {
public:
    int ticks = 0;
    void start() override { startCoroutine(run()); }
    // Counts before it waits, so the first tick falls inside start() and the next ones come as
    // frames resume it. The loop has no exit: it ends only when the engine stops the routine.
    Routine run() {
        for (;;) {
            ++ticks;
            co_await nextFrame();
        }
    }
};

std::vector<std::string> without(const std::vector<std::string>& v, const std::string& part) {
    std::vector<std::string> out;
    for (auto& s : v)
        if (s.find(part) == std::string::npos) out.push_back(s);
    return out;
}
}  // namespace

TEST(Lifecycle, AwakeRunsForEveryObjectBeforeAnyStart) {
    testkit::TestEngine te;
    g_calls.clear();
    SceneManager::registerScene("Two", [](Scene& s) {
        s.create("A").add<Recorder>("a");
        auto& b = s.create("B");
        // c is added before b, yet b comes first in the expected list: the order follows the
        // hierarchy, parent before child, not the order of the add calls.
        b.createChild("C").add<Recorder>("c");
        b.add<Recorder>("b");
    });
    ASSERT_TRUE(te.load("Two"));
    te.frames(1);
    std::vector<std::string> expected = {"a.awake", "a.enable", "b.awake", "b.enable", "c.awake", "c.enable",
                                         "a.start", "b.start",  "c.start", "a.update", "b.update", "c.update"};
    EXPECT_EQ(g_calls, expected);
}

TEST(Lifecycle, DeactivateAndDestroyOrder) {
    testkit::TestEngine te;
    SceneManager::registerScene("S", [](Scene& s) { s.create("A").add<Recorder>("a"); });
    ASSERT_TRUE(te.load("S"));
    te.frames(1);
    g_calls.clear();
    auto* a = te.find("A");
    Ref<GameObject> handle = a->ref();
    a->setActive(false);
    EXPECT_EQ(te.find("A"), nullptr) << "inactive objects are not found by name";
    // Switching back on gives a second enable but no second awake or start. Destroying the now
    // active object then disables it once more before its destroy callback.
    a->setActive(true);
    destroy(a);
    EXPECT_FALSE(handle) << "a handle reads none as soon as its object is destroyed";
    te.frames(1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.disable", "a.enable", "a.disable", "a.destroy"}));
}

TEST(Lifecycle, RoutinesDieWithTheirObjectAndSurviveLoadsWhenKept) {
    testkit::TestEngine te;
    SceneManager::registerScene("S", [](Scene& s) {
        s.create("Local").add<Ticker>();
        auto& kept = s.create("Kept");
        kept.add<Ticker>();
        dontDestroyOnLoad(&kept);
    });
    SceneManager::registerScene("Other", [](Scene&) {});
    ASSERT_TRUE(te.load("S"));
    auto* kept = te.find("Kept")->get<Ticker>();
    // The local ticker goes away with its scene, so it is held by a Ref that can be asked whether
    // it still exists. The kept one outlives the load, so a plain pointer will do.
    Ref<Ticker> local = te.find("Local")->get<Ticker>()->ref<Ticker>();
    te.frames(3);
    int before = kept->ticks;
    ASSERT_TRUE(te.load("Other"));
    EXPECT_FALSE(local);
    te.frames(3);
    // The load itself accounts for one tick and the three frames for the other three, which gives
    // 4.
    EXPECT_EQ(kept->ticks, before + 4) << "the kept object's routine goes on across the load";
    EXPECT_EQ(SceneManager::activeSceneName(), "Other");

    // Deactivating the object stops its routines for good.
    kept->gameObject().setActive(false);
    kept->gameObject().setActive(true);
    // Read after the object is active again, so a resumed routine or a second start() would show
    // up as extra ticks.
    int stopped = kept->ticks;
    te.frames(3);
    EXPECT_EQ(kept->ticks, stopped);
}

TEST(Scenes, LoadModes) {
    testkit::TestEngine te;
    SceneManager::registerScene("Menu", 0, [](Scene& s) { s.create("MenuRoot"); });
    SceneManager::registerScene("Game", 1, [](Scene& s) { s.create("GameRoot"); });
    SceneManager::registerScene("Overlay", 2, [](Scene& s) { s.create("OverlayRoot"); });

    {
        LogCapture log;
        EXPECT_FALSE(SceneManager::loadScene("Nope"));
        EXPECT_TRUE(log.contains("Nope"));
        EXPECT_FALSE(SceneManager::loadScene(42));
    }
    EXPECT_EQ(SceneManager::sceneCount(), 0) << "an unknown name changes nothing";

    ASSERT_TRUE(SceneManager::loadScene(1));  // by build index
    EXPECT_EQ(te.find("GameRoot"), nullptr) << "a load happens at the end of the frame";
    te.frames(1);
    EXPECT_NE(te.find("GameRoot"), nullptr);

    // An additive load raises the count to 2 but leaves Game as the active scene. Unloading takes
    // the overlay's objects with it, again only once a frame has run.
    ASSERT_TRUE(SceneManager::loadSceneAdditive("Overlay"));
    te.frames(1);
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    EXPECT_EQ(SceneManager::activeSceneName(), "Game");
    ASSERT_TRUE(SceneManager::unloadScene("Overlay"));
    te.frames(1);
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_EQ(te.find("OverlayRoot"), nullptr);

    // The async load takes two frames here: after the first, op is not done and Game is still up;
    // after the second, Menu has taken its place.
    auto op = SceneManager::loadSceneAsync("Menu");
    te.frames(1);
    EXPECT_FALSE(op->isDone());
    EXPECT_NE(te.find("GameRoot"), nullptr) << "the current scene stays until the new one is ready";
    te.frames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(te.find("GameRoot"), nullptr);
    EXPECT_NE(te.find("MenuRoot"), nullptr);

    ASSERT_TRUE(SceneManager::reloadActiveScene());
    te.frames(1);
    EXPECT_EQ(SceneManager::activeSceneName(), "Menu");
    EXPECT_EQ(SceneManager::sceneCount(), 1);
}

namespace {
class Waiter : public Behaviour {
public:
    // Both waits note their end on the unscaled clock, so they can be compared under any time
    // scale. A value still at -1 means the wait has not ended.
    float scaledDone = -1, realDone = -1, fixedSteps = 0;
    Routine scaled() {
        co_await seconds(1.0f);
        scaledDone = Time::unscaledTime();
    }
    Routine real() {
        co_await realSeconds(1.0f);
        realDone = Time::unscaledTime();
    }
    Routine fixed() {
        for (;;) {
            co_await nextFixedStep();
            ++fixedSteps;
        }
    }
};
}  // namespace

TEST(Routines, ScaledAndRealWaitsUnderTimeScale) {
    struct Case {
        float scale;
        float scaledAt;  // real seconds until the 1 s scaled wait ends (-1: never within 3 s)
        bool fixedRuns;
    };
    // A scaled second lasts 1 / scale real seconds, so scale 0.5 gives 2. At scale 0 the scaled
    // clock stands still: that wait does not end and no fixed step comes due, while the real wait
    // still ends after 1 s.
    for (Case c : {Case{1.0f, 1.0f, true}, Case{0.5f, 2.0f, true}, Case{0.0f, -1.0f, false}}) {
        testkit::TestEngine te(0.1f);
        SceneManager::registerScene("S", [](Scene& s) { s.create("W").add<Waiter>(); });
        ASSERT_TRUE(te.load("S"));
        auto* w = te.find("W")->get<Waiter>();
        Time::setTimeScale(c.scale);
        float t0 = Time::unscaledTime();
        w->startCoroutine(w->scaled());
        w->startCoroutine(w->real());
        w->startCoroutine(w->fixed());
        te.seconds(3.0f);
        EXPECT_NEAR(w->realDone - t0, 1.0f, 1e-3) << "scale " << c.scale;
        if (c.scaledAt < 0)
            EXPECT_LT(w->scaledDone, 0) << "scale " << c.scale;
        else
            EXPECT_NEAR(w->scaledDone - t0, c.scaledAt, 1e-3) << "scale " << c.scale;
        EXPECT_EQ(w->fixedSteps > 0, c.fixedRuns) << "scale " << c.scale;
    }
}

TEST(Routines, NestedRoutinesAndWaitingForOthers) {
    testkit::TestEngine te;
    SceneManager::registerScene("S", [](Scene& s) { s.create("W").add<Waiter>(); });
    ASSERT_TRUE(te.load("S"));
    auto* w = te.find("W")->get<Waiter>();
    std::vector<std::string> order;
    // A coroutine lambda reaches its captures through the lambda object, not through its own
    // frame. The lambdas here must therefore be named variables that outlive their routines; a
    // temporary one would leave dangling references after the first wait.
    auto inner = [&]() -> Routine {
        order.push_back("inner-start");
        co_await nextFrame();
        order.push_back("inner-end");
    };
    auto outer = [&]() -> Routine {
        order.push_back("outer-start");
        // Awaiting a routine starts it within the same call, so inner-start is logged before
        // startCoroutine returns. The outer routine goes on only after the inner one has ended.
        co_await inner();
        order.push_back("outer-end");
    };
    auto c = w->startCoroutine(outer());
    EXPECT_EQ(order, (std::vector<std::string>{"outer-start", "inner-start"})) << "a routine runs at once";
    bool waited = false;
    auto waiter = [&]() -> Routine {
        co_await waitFor(c);
        waited = true;
    };
    w->startCoroutine(waiter());
    te.frames(3);
    EXPECT_EQ(order, (std::vector<std::string>{"outer-start", "inner-start", "inner-end", "outer-end"}));
    EXPECT_TRUE(waited);
    EXPECT_FALSE(c.running());
}

TEST(Routines, CancellableRealTimeDelay) {
    testkit::TestEngine te(0.1f);
    Time::setTimeScale(0.0f);
    CancellationTokenSource keep, cancelled;
    int finished = 0, cancelledCount = 0;
    auto task = [&](CancellationToken t) -> Routine {
        // The delay yields true when its time has run out and false when its token was cancelled,
        // which picks the counter to raise. The token is a by-value parameter, so the routine
        // keeps its own copy across the wait.
        bool ok = co_await delay(0.5f, t);
        (ok ? finished : cancelledCount)++;
    };
    startTask(task(keep.token()));
    startTask(task(cancelled.token()));
    te.seconds(0.2f);
    // Comes 0.2 s into both 0.5 s delays. The next frame ends this one early while the other is
    // still waiting at 0.3 s; the further 0.5 s then carries that one past its end.
    cancelled.cancel();
    te.frames(1);
    EXPECT_EQ(cancelledCount, 1) << "cancelling ends the delay as cancelled";
    EXPECT_EQ(finished, 0);
    te.seconds(0.5f);
    EXPECT_EQ(finished, 1) << "the delay runs in real time, even at time scale 0";
}

namespace {
class Target : public Behaviour {
public:
    std::vector<std::string> got;
    Target() {
        // Ties the names used by messages and invokes to methods. The string is the lookup key and
        // need not match the method's spelling: SetCount reaches setCount.
        expose("Ping", &Target::ping);
        expose("SetCount", &Target::setCount);
        expose("Label", &Target::label);
        expose("Lives", &Target::lives);
        expose("Tick", &Target::tick);
    }
    void tick() { got.push_back("tick"); }
    void ping() { got.push_back("ping"); }
    void setCount(int n) { got.push_back("count " + std::to_string(n)); }
    void label(std::string s) { got.push_back("label " + s); }
    Routine lives(float delaySeconds) {
        got.push_back("lives-start");
        co_await seconds(delaySeconds);
        got.push_back("lives-end");
    }
};
}  // namespace

TEST(CallsByName, SendMessageCoercesAndStartsRoutines) {
    testkit::TestEngine te(0.1f);
    SceneManager::registerScene("S", [](Scene& s) { s.create("T").add<Target>(); });
    ASSERT_TRUE(te.load("S"));
    auto* go = te.find("T");
    auto* t = go->get<Target>();
    LogCapture log;
    EXPECT_TRUE(go->sendMessage("Ping"));
    EXPECT_TRUE(go->sendMessage("SetCount", 2.9f));  // float to int truncates
    EXPECT_TRUE(go->sendMessage("Label", std::string("hi")));
    EXPECT_TRUE(go->sendMessage("Lives", 0.5f));
    EXPECT_FALSE(go->sendMessage("Missing"));
    EXPECT_TRUE(log.contains("SendMessage Missing has no receiver!"));
    // An int is not turned into a string, unlike the float that became an int above. label() is
    // not run, so the list below has no entry for this call.
    go->sendMessage("Label", 3);
    EXPECT_TRUE(log.contains("Label cannot take int 3"));
    te.seconds(1.0f);
    EXPECT_EQ(t->got, (std::vector<std::string>{"ping", "count 2", "label hi", "lives-start", "lives-end"}));
}

TEST(CallsByName, InvokeRepeatAndCancel) {
    testkit::TestEngine te(0.1f);
    SceneManager::registerScene("S", [](Scene& s) { s.create("T").add<Target>(); });
    ASSERT_TRUE(te.load("S"));
    auto* t = te.find("T")->get<Target>();
    // Frames are 0.1 s long, so a call due at 0.25 s has not come at 0.2 s and has been made by
    // 0.3 s, after which it no longer counts as pending.
    t->invoke("Ping", 0.25f);
    t->invokeRepeating("Tick", 0.0f, 0.5f);
    EXPECT_TRUE(t->isInvoking("Ping"));
    te.seconds(0.2f);
    EXPECT_EQ(std::count(t->got.begin(), t->got.end(), "ping"), 0);
    te.seconds(0.1f);
    EXPECT_EQ(std::count(t->got.begin(), t->got.end(), "ping"), 1);
    EXPECT_FALSE(t->isInvoking("Ping"));
    te.seconds(0.8f);  // 1.1 s in: repeats at 0, 0.5, 1.0
    EXPECT_EQ(std::count(t->got.begin(), t->got.end(), "tick"), 3);
    // Without the cancel, the next second would bring repeats at 1.5 and 2.0 s and the count would
    // be 5.
    t->cancelInvoke("Tick");
    te.seconds(1.0f);
    EXPECT_EQ(std::count(t->got.begin(), t->got.end(), "tick"), 3);
    LogCapture log;
    t->invoke("Nope", 0.0f);
    te.frames(2);
    EXPECT_TRUE(log.contains("Nope couldn't be called"));
}
