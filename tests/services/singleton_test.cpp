/*
 * Pins down the life of a Singleton type: made on the first look-up or found in a scene, kept
 * across scene loads when made, and ended for good once its object is destroyed or the app quits.
 * Small service classes are looked up while near-empty scenes are loaded to create and destroy
 * them. The ended state belongs to the type, not to one object, so tests that use the same class
 * depend on it being cleared between them.
 */
#include <gtest/gtest.h>

#include "ServiceTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "services/Singleton.h"

using engine::GameObject;
using engine::Scene;
using engine::SceneManager;

namespace {

class CounterService : public Singleton<CounterService> {
public:
    // Set through one look-up and read through another, to show that the object keeps its state
    // across a scene load.
    int hits = 0;
};

class PlacedService : public Singleton<PlacedService> {};

// Reads its own Instance while it is being made, as services that wire themselves up in awake do.
class SelfReadingService : public Singleton<SelfReadingService> {
public:
    // Instance must already know the object at this point; otherwise the nested look-up would make
    // a second one or answer null.
    void awake() override { seenInAwake = Instance(); }
    SelfReadingService* seenInAwake = nullptr;
};

// Compared as a whole by containsExact and count, so it must match the logged text to the
// character.
const std::string kWarnPlaced = "[Singleton] Instance 'PlacedService' already destroyed. Returning null.";

class SingletonTest : public ServiceTest {
protected:
    void SetUp() override {
        SceneManager::registerScene("First", [](Scene& s) { s.create("Stage"); });
        SceneManager::registerScene("Second", [](Scene& s) { s.create("Stage"); });
        // The service here sits on an ordinary scene object, so leaving the scene destroys it.
        SceneManager::registerScene("WithPlaced", [](Scene& s) { s.create("Placed").add<PlacedService>(); });
        ASSERT_TRUE(te.load("First"));
    }
};

TEST_F(SingletonTest, MakesOneNamedObjectKeptAcrossSceneLoads) {
    CounterService* a = CounterService::Instance();
    CounterService* b = CounterService::Instance();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->gameObject().name(), "CounterService (Singleton)");
    a->hits = 3;

    ASSERT_TRUE(te.load("Second"));
    te.frames(2);
    ASSERT_EQ(CounterService::Instance(), a);
    EXPECT_EQ(CounterService::Instance()->hits, 3);
    EXPECT_EQ(GameObject::findObjectsOfType<CounterService>().size(), 1u);
}

TEST_F(SingletonTest, AwakeReadingInstanceSeesTheObjectBeingMade) {
    SelfReadingService* s = SelfReadingService::Instance();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->seenInAwake, s);
    EXPECT_EQ(GameObject::findObjectsOfType<SelfReadingService>().size(), 1u);
}

TEST_F(SingletonTest, ServicePlacedInASceneIsUsedThenGoneForTheRestOfTheRun) {
    ASSERT_TRUE(te.load("WithPlaced"));
    PlacedService* placed = PlacedService::Instance();
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->gameObject().name(), "Placed");  // found, not made

    engine::LogCapture logs;
    ASSERT_TRUE(te.load("First"));
    EXPECT_EQ(PlacedService::Instance(), nullptr);
    EXPECT_TRUE(logs.containsExact(kWarnPlaced)) << logs.text();

    // Neither a new placed object nor a fresh look-up brings the type back.
    ASSERT_TRUE(te.load("WithPlaced"));
    EXPECT_EQ(PlacedService::Instance(), nullptr);
    // One warning per refused look-up: the first after leaving the scene, the second after coming
    // back.
    EXPECT_EQ(logs.count(kWarnPlaced), 2);
}

TEST_F(SingletonTest, PlacedServiceDestroyedBeforeAnyLookUpStillEndsTheType) {
    ASSERT_TRUE(te.load("WithPlaced"));
    // The object comes and goes without Instance being called, so the end of the type cannot
    // depend on an earlier look-up.
    ASSERT_TRUE(te.load("First"));
    engine::LogCapture logs;
    EXPECT_EQ(PlacedService::Instance(), nullptr);
    EXPECT_TRUE(logs.containsExact(kWarnPlaced));
}

TEST_F(SingletonTest, AnswersNoneOnceTheAppQuits) {
    ASSERT_NE(CounterService::Instance(), nullptr);
    engine::Engine::shutdown();
    // Started after the shutdown, so the warnings checked below come from the two look-ups.
    engine::LogCapture logs;
    EXPECT_EQ(CounterService::Instance(), nullptr);
    EXPECT_EQ(SelfReadingService::Instance(), nullptr);  // never made: quitting ends every type
    EXPECT_TRUE(logs.containsExact("[Singleton] Instance 'CounterService' already destroyed. Returning null."));
    EXPECT_TRUE(logs.containsExact("[Singleton] Instance 'SelfReadingService' already destroyed. Returning null."));
}

TEST_F(SingletonTest, OneTypeEndingLeavesTheOthers) {
    ASSERT_TRUE(te.load("WithPlaced"));
    ASSERT_NE(PlacedService::Instance(), nullptr);
    ASSERT_TRUE(te.load("First"));
    engine::LogCapture logs;
    EXPECT_EQ(PlacedService::Instance(), nullptr);
    EXPECT_NE(CounterService::Instance(), nullptr);
}

}  // namespace
