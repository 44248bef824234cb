/*
 * Checks which object receives pointer, drag and keyboard events, in what order, and what blocks
 * or redirects them. Small handler components write what they hear into the shared journal, and
 * the tests compare it whole or by its last entry. The journal is static and outlives a scene, so
 * a test clears it after building its scene and again before a new step. The driver or injected
 * input supplies the presses, given in screen points measured from the centre by the at helper.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"

using namespace engine;
using uitest::journal;

namespace {

// Writes every pointer event it hears into the journal, prefixed with its object's name.
class Recorder : public Behaviour,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler {
public:
    // Entries look like "Front.click", so one journal can tell several recorders apart.
    void note(const char* what) { journal().push_back(gameObject().name() + "." + what); }
    void onPointerEnter(PointerEventData&) override { note("enter"); }
    void onPointerExit(PointerEventData&) override { note("exit"); }
    void onPointerDown(PointerEventData&) override { note("down"); }
    void onPointerUp(PointerEventData&) override { note("up"); }
    void onPointerClick(PointerEventData&) override { note("click"); }
};

// Moves with the pointer and lets hits through while dragged, so the drop reaches what is below.
class Draggable : public Behaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler,
                  public IPointerClickHandler {
public:
    // Needs a CanvasGroup on the same object, which is used without a check. Hits pass through
    // from here on, since otherwise the dragged object itself would be the topmost one under the
    // pointer and the target would never get the drop.
    void onBeginDrag(PointerEventData&) override {
        journal().push_back("beginDrag");
        gameObject().get<CanvasGroup>()->setBlocksRaycasts(false);
    }
    void onDrag(PointerEventData& e) override {
        // A drag lasts a varying number of frames, so repeats are folded into one entry to keep
        // the expected order fixed. The empty test comes first because back() on an empty vector
        // is undefined.
        if (journal().empty() || journal().back() != "drag") journal().push_back("drag");
        auto& rt = gameObject().useTransform<RectTransform>();
        float scale = gameObject().getInParent<Canvas>()->scaleFactor();
        // The delta is in screen pixels and the position in canvas units, so it is divided by the
        // scale. At scale 2, a move of 10 pixels would shift the object by 5.
        rt.setAnchoredPosition(rt.anchoredPosition() + e.delta / scale);
    }
    void onEndDrag(PointerEventData&) override {
        journal().push_back("endDrag");
        // Makes the object hittable again; without this it could not be picked up a second time.
        gameObject().get<CanvasGroup>()->setBlocksRaycasts(true);
    }
    void onPointerClick(PointerEventData&) override { journal().push_back("click"); }
};

// Notes which object was dropped on it, or "none" when the event carries no dragged object.
class DropTarget : public Behaviour, public IDropHandler {
public:
    void onDrop(PointerEventData& e) override {
        journal().push_back("drop:" + (e.pointerDrag ? e.pointerDrag->name() : std::string("none")));
    }
};

// An image with a Recorder, so that hits on it show in the journal. Later boxes under the same
// parent lie above earlier ones.
Image& box(GameObject& parent, const std::string& name, glm::vec2 pos, glm::vec2 size = {200, 100}) {
    auto& img = UiFactory::image(parent, name, pos, size);
    img.gameObject().add<Recorder>();
    return img;
}

// Screen centre of the canvas (scale 1): design (0, 0) from the centre is (960, 540).
glm::vec2 at(float x, float y) { return {960 + x, 540 + y}; }

}  // namespace

TEST(EventSystemEvents, AClickIsEnterDownUpClickOnTheTopmostGraphic) {
    uitest::UiScene ui([](GameObject& canvas, Scene&) {
        box(canvas, "Back", {0, 0}, {400, 400});
        // Front spans x from -50 to 150 and y from -50 to 50, so the press at (60, 10) lies inside
        // both boxes and only the order decides.
        box(canvas, "Front", {50, 0});
    });
    journal().clear();
    EXPECT_EQ(ui.driver.pressAt(at(60, 10)), "");
    EXPECT_EQ(journal(), (std::vector<std::string>{"Front.enter", "Front.down", "Front.up", "Front.click"}));
    // Sort order of canvases beats the order of siblings.
    journal().clear();
    // As the last sibling, Back is drawn on top and takes the press at the same point. Only the
    // last entry is compared, because the pointer also moves from one box to the other.
    ui.find("Canvas/Back")->transform().setAsLastSibling();
    ui.driver.pressAt(at(60, 10));
    EXPECT_EQ(journal().back(), "Back.click");
}

TEST(EventSystemEvents, ButtonsClickOnlyWhenInteractable) {
    int clicks = 0;
    uitest::UiScene ui([&](GameObject& canvas, Scene&) {
        UiFactory::button(canvas, "Retry", "Retry", {0, 0}).onClick.add([&] { ++clicks; });
    });
    EXPECT_EQ(ui.driver.click("Retry"), "");
    EXPECT_EQ(clicks, 1);
    auto* b = ui.find("Retry")->get<Button>();
    // Two separate switches are tried in turn: not interactable, then not enabled. Each is
    // restored before the next step, so that only one of them can be what stops the click.
    b->setInteractable(false);
    ui.driver.click("Retry");
    EXPECT_EQ(clicks, 1);
    b->setInteractable(true);
    b->setEnabled(false);
    ui.driver.click("Retry");
    EXPECT_EQ(clicks, 1);
    b->setEnabled(true);
    // Replacing the action: only the new one runs.
    int other = 0;
    // set drops the listener added at the start, so clicks stays at 1 while other goes to 1. add
    // would have kept both.
    b->onClick.set([&] { ++other; });
    ui.driver.click("Retry");
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(other, 1);
    // A canvas group that switches interaction off disables the controls below it.
    ui.canvas->add<CanvasGroup>().setInteractable(false);
    ui.driver.click("Retry");
    EXPECT_EQ(other, 1);
}

TEST(EventSystemEvents, CanvasGroupThatDoesNotBlockLetsHitsThrough) {
    uitest::UiScene ui([](GameObject& canvas, Scene&) {
        box(canvas, "Below", {0, 0});
        auto& cover = box(canvas, "Cover", {0, 0});
        // Cover has the same place and size as Below and comes later, so it takes hits until it is
        // told not to.
        cover.gameObject().add<CanvasGroup>();
    });
    journal().clear();
    ui.driver.pressAt(at(0, 0));
    EXPECT_EQ(journal().back(), "Cover.click");
    ui.find("Cover")->get<CanvasGroup>()->setBlocksRaycasts(false);
    journal().clear();
    ui.driver.pressAt(at(0, 0));
    EXPECT_EQ(journal().back(), "Below.click");
    // Not a raycast target: the same.
    ui.find("Cover")->get<CanvasGroup>()->setBlocksRaycasts(true);
    // Blocking was switched back on just before, so this flag alone lets the press through.
    ui.find("Cover")->get<Image>()->setRaycastTarget(false);
    journal().clear();
    ui.driver.pressAt(at(0, 0));
    EXPECT_EQ(journal().back(), "Below.click");
}

TEST(EventSystemEvents, DragRunsBeginDragThenDropOnTheTargetBeforeEndDrag) {
    uitest::UiScene ui([](GameObject& canvas, Scene&) {
        UiFactory::image(canvas, "Basket", {400, 0}, {200, 200}).gameObject().add<DropTarget>();
        auto& pot = UiFactory::image(canvas, "Pot", {-400, 0}, {100, 100});
        pot.gameObject().add<CanvasGroup>();
        pot.gameObject().add<Draggable>();
    });
    journal().clear();
    // The drop point is the centre of Basket. Pot starts at -400 and travels 800, so it ends at
    // 400.
    EXPECT_EQ(ui.driver.drag("Pot", 960 + 400, 540), "");
    // The whole journal is compared, so a stray click at the end would fail here. The drop comes
    // before endDrag, while the dragged object still lets hits through.
    EXPECT_EQ(journal(), (std::vector<std::string>{"beginDrag", "drag", "drop:Pot", "endDrag"}));
    // It followed the pointer, and no click came after the drag.
    EXPECT_NEAR(ui.find("Pot")->useTransform<RectTransform>().anchoredPosition().x, 400.0f, 0.01f);
}

TEST(EventSystemEvents, ADragStartedOnAButtonInAScrollViewScrollsAndDoesNotClick) {
    int clicks = 0;
    uitest::UiScene ui([&](GameObject& canvas, Scene&) {
        auto& sr = UiFactory::scrollView(canvas, "List", {0, 0}, {400, 300});
        sr.content()->setSizeDelta({0, 1000});
        auto& b = UiFactory::button(sr.content()->gameObject(), "Row", "Row", {0, 0}, {300, 80});
        // Row sits 100 below the top of the content, so it is in view at the start but scrolled
        // out once the list reaches its end.
        b.rectTransform().place({0.5f, 1}, {0, -100}, {300, 80});
        b.onClick.add([&] { ++clicks; });
    });
    auto* sr = ui.find("List")->get<ScrollRect>();
    EXPECT_NEAR(sr->verticalNormalizedPosition(), 1.0f, 1e-4f);
    glm::vec2 row = *ui.driver.screenPointOf(*ui.find("Row"));
    // An upward drag of 200 that begins on the button. The scroll view takes it over, and the
    // button must not see a click when the pointer is released.
    ui.driver.dragFromTo(row, row + glm::vec2(0, 200));
    EXPECT_EQ(clicks, 0);
    // The content follows from where the drag began (past the drag threshold).
    EXPECT_GT(sr->content()->anchoredPosition().y, 150.0f);
    // The flick goes on by itself, and stops at the end of the list (700 = 1000 - 300).
    ui.te.seconds(3.0f);
    // The speed must be exactly zero, not just small, or the list would go on creeping.
    EXPECT_EQ(sr->velocity(), glm::vec2(0.0f));
    EXPECT_NEAR(sr->content()->anchoredPosition().y, 700.0f, 0.5f);
    EXPECT_NEAR(sr->verticalNormalizedPosition(), 0.0f, 1e-4f);
    // Back at the top, a plain tap clicks.
    sr->setVerticalNormalizedPosition(1.0f);
    EXPECT_EQ(ui.driver.click("Row"), "");
    EXPECT_EQ(clicks, 1);
}

TEST(EventSystemEvents, MasksClipHits) {
    uitest::UiScene ui([](GameObject& canvas, Scene&) {
        auto& viewport = UiFactory::panel(canvas, "Viewport", {0, 0}, {200, 200});
        viewport.add<RectMask2D>();
        // Wide reaches 300 units to either side, but the mask shows only the middle 100 to either
        // side.
        box(viewport, "Wide", {0, 0}, {600, 100});
    });
    journal().clear();
    ui.driver.pressAt(at(50, 0));
    EXPECT_EQ(journal().back(), "Wide.click");
    journal().clear();
    ui.driver.pressAt(at(250, 0));  // inside the image, outside its mask
    // The pointer was over Wide from the first press, so moving to the clipped part gives an exit.
    // No down, up or click follows, since the clipped part cannot be hit.
    EXPECT_EQ(journal(), std::vector<std::string>{"Wide.exit"});
}

TEST(EventSystemEvents, PointerOverGameObjectForMouseAndTouch) {
    uitest::UiScene ui([](GameObject& canvas, Scene&) { box(canvas, "Panel", {0, 0}); });
    Input::injectMouseMove(at(0, 0));
    ui.te.frames(1);
    EXPECT_TRUE(EventSystem::pointerOverGameObject());
    EXPECT_TRUE(EventSystem::pointerOverGameObject(0));  // the mouse is touch 0 on desktops
    Input::injectMouseMove(at(500, 0));
    ui.te.frames(1);
    EXPECT_FALSE(EventSystem::pointerOverGameObject());
    // A finger: over while it is down.
    journal().clear();
    Input::injectTouch(4, TouchPhase::Began, at(0, 0));
    ui.te.frames(1);
    // Finger 4 is asked for as 0: the argument is the touch's place among the current touches, not
    // its finger id. The mouse is off the panel by now, so the answer comes from the finger.
    EXPECT_TRUE(EventSystem::pointerOverGameObject(0));
    Input::injectTouch(4, TouchPhase::Ended, at(0, 0));
    ui.te.frames(1);
    // A lifted finger leaves nothing hovering, so an exit follows the click, unlike a mouse that
    // stays in place.
    EXPECT_EQ(journal(), (std::vector<std::string>{"Panel.enter", "Panel.down", "Panel.up", "Panel.click", "Panel.exit"}));
}

TEST(EventSystemEvents, SubmitPressesTheSelectedButtonAndArrowsMoveTheSelection) {
    std::vector<std::string> pressed;
    uitest::UiScene ui([&](GameObject& canvas, Scene& s) {
        UiFactory::eventSystem(s);
        UiFactory::button(canvas, "Left", "L", {-300, 0}).onClick.add([&] { pressed.push_back("Left"); });
        UiFactory::button(canvas, "Right", "R", {300, 0}).onClick.add([&] { pressed.push_back("Right"); });
    });
    ASSERT_TRUE(EventSystem::current());
    // Keys act on the selected object, so one is selected before the first key. Return then
    // presses Left, the right arrow moves the selection over, and Space presses Right.
    EventSystem::current()->setSelectedGameObject(ui.find("Left"));
    ui.driver.key("Return");
    ui.driver.key("Right");
    EXPECT_EQ(EventSystem::selectedGameObject(), ui.find("Right"));
    ui.driver.key("Space");
    EXPECT_EQ(pressed, (std::vector<std::string>{"Left", "Right"}));
    // Switching the event system off stops the events.
    EventSystem::current()->setEnabled(false);
    // Right is still selected, so only the disabled event system can keep the count at 2.
    ui.driver.key("Return");
    EXPECT_EQ(pressed.size(), 2u);
}

TEST(EventSystemEvents, ExtraRaycastersJoinTheHitsBelowOverlays) {
    // A stand-in for the physics raycaster: one world object under every point.
    struct WorldHits : Raycaster {
        Ref<GameObject> target;
        // Ignores the position and adds its target at every point. It appends to the list, which
        // may already hold hits from elsewhere.
        void raycast(const PointerEventData&, std::vector<RaycastResult>& out) override {
            RaycastResult r;
            r.gameObject = target;
            r.module = this;
            r.distance = 10;
            out.push_back(r);
        }
    };
    uitest::UiScene ui([](GameObject& canvas, Scene& s) {
        box(canvas, "Hud", {0, 0});
        s.create("Ball").add<Recorder>();
    });
    auto hits = std::make_shared<WorldHits>();
    // Held as a Ref, and set before the raycaster is registered, so it has a target from its first
    // use.
    hits->target = ui.find("Ball")->ref();
    EventSystem::addRaycaster(hits);
    journal().clear();
    ui.driver.pressAt(at(0, 0));
    // Both Hud and Ball are hit here, and the overlay wins. At x = 500 the press is outside Hud,
    // which ends at 100, and Ball is what remains.
    EXPECT_EQ(journal().back(), "Hud.click");
    journal().clear();
    ui.driver.pressAt(at(500, 0));
    EXPECT_EQ(journal().back(), "Ball.click");
    // Registration is not tied to the scene, so it is undone here; otherwise later tests would
    // find this target under their points as well.
    EventSystem::removeRaycaster(hits);
}

TEST(EventSystemEvents, WorldSpaceCanvasesAreHitThroughTheCamera) {
    uitest::UiScene ui([](GameObject&, Scene& s) {
        auto& c = UiFactory::worldCanvas(s, "Board", {400, 200});
        c.transform().setPosition({2, 0, 0});
        box(c.gameObject(), "Card", {0, 0}, {100, 100});
    });
    CameraView cam;  // orthographic size 5 at z = -10: 108 pixels per unit on 1080 lines
    // The camera is captured by copy, so the function does not depend on this local variable.
    UiSystem::setWorldCamera([cam] { return std::optional<CameraView>(cam); });
    journal().clear();
    // The board is 2 units right of the centre, and 1080 / (2 * 5) = 108 pixels per unit puts its
    // middle at x = 960 + 216 = 1176.
    ui.driver.pressAt({960 + 2 * 108, 540});
    EXPECT_EQ(journal().back(), "Card.click");
    journal().clear();
    ui.driver.pressAt({960, 540});
    // The centre of the screen misses the board. Leaving Card may still write an exit, so the
    // journal need not be empty; it just must not end in a click.
    EXPECT_TRUE(journal().empty() || journal().back() != "Card.click");
    // Takes the camera function out again, since it was set globally and not on this scene.
    UiSystem::setWorldCamera(nullptr);
}

TEST(UiTestDriverTest, ExplainsWhyAClickCannotBeMade) {
    uitest::UiScene ui([](GameObject& canvas, Scene&) {
        UiFactory::button(canvas, "Hidden", "H", {0, 300}).gameObject().setActive(false);
        UiFactory::button(canvas, "Under", "U", {0, 0});
        // Added after Under and larger than it, so it covers the button's centre, which the driver
        // checks before clicking.
        box(canvas, "Dialog", {0, 0}, {800, 600});
        UiFactory::button(canvas, "Far", "F", {5000, 0});
    });
    EXPECT_EQ(ui.driver.click("Nope"), "no object 'Nope'");
    EXPECT_EQ(ui.driver.click("Hidden"), "'Hidden' is not active");
    // The message gives full paths for both objects and the screen point tried, so a failed click
    // can be traced without a debugger.
    EXPECT_EQ(ui.driver.click("Under"), "'Canvas/Under' is covered by 'Canvas/Dialog' at (960, 540)");
    EXPECT_NE(ui.driver.click("Far").find("off the screen"), std::string::npos);
    EXPECT_EQ(ui.driver.key("NoSuchKey"), "unknown key 'NoSuchKey'");
    // Reading a text needs no free line to the object, so it works on a covered button too.
    EXPECT_EQ(ui.driver.textOf("Canvas/Under"), "U");
}
