/*
 * Feeds made-up key, mouse, touch and text events into Input and checks what game code would read.
 * Injected events wait until the next frame, so the tests inject, run a frame, then query. Edges
 * such as key down or touch began last one frame, while held state stays until the release. Input
 * and the screen size are global state, so tests have to put them back.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/io/Settings.h"
#include "engine/testing/TestEngine.h"

using namespace engine;

namespace {
// A fresh engine with input hooked in and no state left from an earlier test.
struct InputTest : ::testing::Test {
    // A member, so the engine exists before the constructor body hooks Input in, and is still
    // there when the destructor body resets it.
    testkit::TestEngine te;
    InputTest() {
        Input::install();
        Input::reset();
    }
    ~InputTest() override { Input::reset(); }
    void frame() { te.frames(1); }
};
}  // namespace

TEST_F(InputTest, KeyIsDownForOneFrameHeldUntilReleasedThenUpForOneFrame) {
    Input::injectKeyDown(KeyCode::Space);
    frame();
    EXPECT_TRUE(Input::getKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::getKey(KeyCode::Space));
    EXPECT_TRUE(Input::getButtonDown("Jump"));
    frame();
    EXPECT_FALSE(Input::getKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::getKey(KeyCode::Space));
    EXPECT_TRUE(Input::getButton("Jump"));
    Input::injectKeyUp(KeyCode::Space);
    frame();
    EXPECT_FALSE(Input::getKey(KeyCode::Space));
    EXPECT_TRUE(Input::getKeyUp(KeyCode::Space));
    EXPECT_TRUE(Input::getButtonUp("Jump"));
    frame();
    EXPECT_FALSE(Input::getKeyUp(KeyCode::Space));
}

TEST_F(InputTest, PressAndReleaseInOneFrameAreSeenInTwoFrames) {
    // A press and its release cannot share a frame, so the release is held back, and the events
    // behind it wait too to keep their order. Frame 1 sees mouse down, frame 2 mouse up and Return
    // down, frame 3 Return up.
    Input::injectMouseDown({10, 20});
    Input::injectMouseUp({10, 20});
    Input::injectKeyDown(KeyCode::Return);
    Input::injectKeyUp(KeyCode::Return);
    frame();
    EXPECT_TRUE(Input::getMouseButtonDown(0));
    EXPECT_FALSE(Input::getMouseButtonUp(0));
    frame();
    EXPECT_TRUE(Input::getMouseButtonUp(0));
    EXPECT_TRUE(Input::getKeyDown(KeyCode::Return));
    frame();
    EXPECT_TRUE(Input::getKeyUp(KeyCode::Return));
}

TEST_F(InputTest, MouseStandsInForTouchZeroThroughItsPhases) {
    Input::injectMouseMove({100, 100});
    frame();
    EXPECT_EQ(Input::touchCount(), 0);
    Input::injectMouseDown({100, 100});
    frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).fingerId, 0);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
    frame();
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Stationary);
    Input::injectMouseMove({130, 90});
    frame();
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Moved);
    // Measured from the last frame's position: 130 - 100 and 90 - 100.
    EXPECT_EQ(Input::getTouch(0).deltaPosition, glm::vec2(30, -10));
    Input::injectMouseUp({130, 90});
    frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    // The raw position stays where the touch began, although the pointer has moved since.
    EXPECT_EQ(Input::getTouch(0).rawPosition, glm::vec2(100, 100));
    frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, FingersTakeIdsInArrivalOrderAndTheMouseStepsAside) {
    Input::injectTouch(7, TouchPhase::Began, {10, 10});
    Input::injectTouch(9, TouchPhase::Began, {50, 50});
    frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_TRUE(Input::fingersActive());
    EXPECT_EQ(Input::getTouch(0).fingerId, 0);
    EXPECT_EQ(Input::getTouch(1).fingerId, 1);
    EXPECT_TRUE(Input::getButton("Fire1"));  // a tap counts as Fire1
    // A cancelled finger is still listed for one frame with its last phase, and is gone the frame
    // after.
    Input::injectTouch(7, TouchPhase::Canceled, {10, 10});
    frame();
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Canceled);
    frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).fingerId, 1);
    // A new finger takes the free id 0 again.
    Input::injectTouch(3, TouchPhase::Began, {5, 5});
    frame();
    // The index is the place in the list and not the finger id: the newcomer gets id 0 but stands
    // behind the older finger, which has id 1.
    EXPECT_EQ(Input::getTouch(1).fingerId, 0);
    {
        LogCapture log;
        Input::getTouch(5);
        EXPECT_TRUE(log.contains("out of bounds"));
    }
}

TEST_F(InputTest, SmoothedAxisRampsBySensitivityAndFallsByGravityRawJumps) {
    // Frame step 1/60 s; Horizontal has sensitivity and gravity 3 per second.
    Input::injectKeyDown(KeyCode::RightArrow);
    frame();
    EXPECT_FLOAT_EQ(Input::getAxisRaw("Horizontal"), 1.0f);
    EXPECT_NEAR(Input::getAxis("Horizontal"), 3.0f / 60.0f, 1e-5f);
    // The axis gains 3/60 = 0.05 a frame, so 10 frames in all give 0.5. Thirty more would add 1.5,
    // but the value stops at 1.
    te.frames(9);
    EXPECT_NEAR(Input::getAxis("Horizontal"), 0.5f, 1e-4f);
    te.frames(30);
    EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), 1.0f);
    // Reversing snaps through zero at once.
    Input::injectKeyUp(KeyCode::RightArrow);
    // Release and press are on different keys, so both arrive in one frame. The value drops from 1
    // to 0 and takes one step of 0.05 the other way; after the release, one step of gravity brings
    // it back to 0.
    Input::injectKeyDown(KeyCode::A);
    frame();
    EXPECT_FLOAT_EQ(Input::getAxisRaw("Horizontal"), -1.0f);
    EXPECT_NEAR(Input::getAxis("Horizontal"), -3.0f / 60.0f, 1e-5f);
    Input::injectKeyUp(KeyCode::A);
    frame();
    EXPECT_FLOAT_EQ(Input::getAxisRaw("Horizontal"), 0.0f);
    EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), 0.0f);
}

TEST_F(InputTest, MouseAxesFollowTheMovementScaled) {
    // Sets the starting point and uses up its own movement. Only the next move is measured: 20 and
    // -10 pixels at 0.1 each give 2 and -1.
    Input::injectMouseMove({100, 100});
    frame();
    Input::injectMouseMove({120, 90});
    frame();
    EXPECT_NEAR(Input::getAxis("Mouse X"), 2.0f, 1e-5f);
    EXPECT_NEAR(Input::getAxis("Mouse Y"), -1.0f, 1e-5f);
    frame();
    EXPECT_FLOAT_EQ(Input::getAxis("Mouse X"), 0.0f);
}

TEST_F(InputTest, NamedButtonsTakeTheirKeys) {
    struct Case {
        KeyCode key;
        const char* button;
    };
    for (Case c : {Case{KeyCode::Escape, "Cancel"}, Case{KeyCode::Back, "Cancel"}, Case{KeyCode::Return, "Submit"},
                   Case{KeyCode::LeftControl, "Fire1"}, Case{KeyCode::Space, "Jump"}}) {
        Input::injectKeyDown(c.key);
        frame();
        EXPECT_TRUE(Input::getButtonDown(c.button)) << c.button << " from " << keyName(c.key);
        // Several keys feed the same button, such as Escape and Back for Cancel. Each must be up
        // again before the next case, or a button still held could hide the new press.
        Input::injectKeyUp(c.key);
        frame();
        EXPECT_FALSE(Input::getButton(c.button)) << c.button;
    }
    Input::injectMouseDown({1, 1});
    frame();
    EXPECT_TRUE(Input::getButtonDown("Fire1"));
    Input::injectMouseUp({1, 1});
    frame();
    EXPECT_TRUE(Input::getButtonUp("Fire1"));
}

TEST_F(InputTest, UnknownAxisIsReportedOnceAndReadsZero) {
    LogCapture log;
    EXPECT_FLOAT_EQ(Input::getAxis("Throttle"), 0.0f);
    // Looks up the same unknown name through another call; the count of 1 shows that the report is
    // not repeated.
    EXPECT_FALSE(Input::getButton("Throttle"));
    EXPECT_EQ(log.count("Throttle is not set up"), 1);
}

TEST_F(InputTest, TiltComesFromTheArrowKeysUnlessSet) {
    EXPECT_EQ(Input::acceleration(), glm::vec3(0, 0, -1));
    Input::injectKeyDown(KeyCode::LeftArrow);
    frame();
    EXPECT_EQ(Input::acceleration(), glm::vec3(-1, 0, -1));
    Input::setAcceleration(glm::vec3(0.3f, 0.1f, -0.9f));
    EXPECT_EQ(Input::acceleration(), glm::vec3(0.3f, 0.1f, -0.9f));
    // Clearing the set value hands tilt back to the keys. The left arrow is still held, so x reads
    // -1 without another frame.
    Input::setAcceleration(std::nullopt);
    EXPECT_EQ(Input::acceleration(), glm::vec3(-1, 0, -1));
}

TEST_F(InputTest, OrientationFollowsTheStoredSettingOnDesktops) {
    EXPECT_EQ(Input::deviceOrientation(), DeviceOrientation::LandscapeLeft);
    Settings::setString("DeviceOrientation", "Portrait");
    EXPECT_EQ(Input::deviceOrientation(), DeviceOrientation::Portrait);
    // A stored text that names no orientation gives the same result as no setting.
    Settings::setString("DeviceOrientation", "sideways");
    EXPECT_EQ(Input::deviceOrientation(), DeviceOrientation::LandscapeLeft);
}

TEST_F(InputTest, TypedTextAndKeyRepeatsArriveInOrder) {
    // Holds a character of more than one byte in UTF-8, which must come through whole.
    Input::injectText("hé");
    Input::injectKeyDown(KeyCode::Backspace);
    // The flag marks a repeat of a held key, so both presses can arrive in the same frame without
    // a release between them.
    Input::injectKeyDown(KeyCode::Backspace, true);
    frame();
    EXPECT_EQ(Input::inputString(), "hé");
    ASSERT_EQ(Input::keyPresses().size(), 2u);
    EXPECT_FALSE(Input::keyPresses()[0].repeat);
    EXPECT_TRUE(Input::keyPresses()[1].repeat);
    frame();
    EXPECT_EQ(Input::inputString(), "");
}

TEST(KeyNames, NamesAndAliasesMapToKeys) {
    EXPECT_EQ(keyFromName("Escape"), KeyCode::Escape);
    EXPECT_EQ(keyFromName("enter"), KeyCode::Return);
    EXPECT_EQ(keyFromName("Back"), KeyCode::Back);
    EXPECT_EQ(keyFromName("A"), KeyCode::A);
    EXPECT_EQ(keyFromName("F1"), KeyCode::F1);
    EXPECT_EQ(keyFromName("Left"), KeyCode::LeftArrow);
    // An unknown name gives None, so callers can test for it.
    EXPECT_EQ(keyFromName("no such key"), KeyCode::None);
}

TEST(ScreenSize, DesignPointsScaleToTheScreen) {
    // Half the 1920 by 1080 design size, so design points are halved on the way to the screen and
    // doubled on the way back.
    Screen::setSizeOverride(960, 540);
    EXPECT_EQ(Screen::designToScreen({1920, 1080}), glm::vec2(960, 540));
    EXPECT_EQ(Screen::screenToDesign({480, 270}), glm::vec2(960, 540));
    // Zero lifts the override, and the width falls back to 1920. The override is global, so
    // leaving it set would reach later tests.
    Screen::setSizeOverride(0, 0);
    EXPECT_EQ(Screen::width(), 1920);
}
