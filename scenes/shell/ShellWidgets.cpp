/*
 * Builds the shell's shared widgets from engine UI objects and registers each builder as a
 * template under its path. copyOf registers the templates, instantiates one under the caller's
 * canvas and renames it; the add... calls that use it then set what differs per scene, while
 * addWinScreen runs its builder directly on a new root object. Builders store refs to the parts
 * they make in the widget's controller, so the controller can work on them later. Other parts are
 * looked up by name or by child position, so child names and child order have to stay as the
 * lookups expect.
 */
#include "scenes/shell/ShellWidgets.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiSystem.h"
#include "scenes/shell/LoadingCircle.h"
#include "scenes/shell/LoadingController.h"
#include "scenes/shell/PopOverController.h"
#include "scenes/shell/SceneButtons.h"
#include "scenes/shell/ShellAnimations.h"
#include "scenes/shell/ShellStyle.h"
#include "scenes/shell/TransitionController.h"
#include "scenes/shell/WinCanvasController.h"

using engine::GameObject;
using engine::RectTransform;

namespace shell {

namespace {

RectTransform& rectOf(GameObject& g) { return g.useTransform<RectTransform>(); }

// Places an object's rectangle between two anchor points given as fractions of its parent.
void anchorBox(GameObject& g, glm::vec2 min, glm::vec2 max) {
    auto& rt = rectOf(g);
    rt.setAnchors(min, max);
    // Zero size delta and zero offset leave the rectangle exactly on its anchors, so it follows
    // the parent's size: in a tile 300 wide, a min x of 0.18 puts the left edge at 54.
    rt.setSizeDelta({0, 0});
    rt.setAnchoredPosition({0, 0});
}

// ---------------------------------------------------------------- builders

void buildPopOver(GameObject& root) {
    fillParent(root);
    auto& controller = root.add<PopOverController>();
    dimBackdrop(root);
    auto& panel = cardImage(root, "Panel", {0, 0}, {1100, 620}).gameObject();
    auto& message = label(panel, "PopOverText", "", {0, 110}, {960, 300}, 56.0f);
    // The text starts empty and its final length is unknown here, so the size may vary between 32
    // and 60 to fit the 960 by 300 box.
    message.setAutoSize(true, 32.0f, 60.0f);
    // The click handlers hold a ref and look the controller up at each tap, so a tap that finds it
    // gone does nothing.
    auto me = controller.ref<PopOverController>();
    auto& left = roundButton(panel, "Left_Button", "No", {-250, -175}, {400, 150}, palette::coral);
    left.onClick.add([me] {
        if (auto* c = me.get()) c->onLeftButtonClick();
    });
    auto& right = roundButton(panel, "Right_Button", "Yes", {250, -175}, {400, 150}, palette::grass);
    right.onClick.add([me] {
        if (auto* c = me.get()) c->onRightButtonClick();
    });
}

void buildTransition(GameObject& root) {
    fillParent(root);
    // The animator sits on the root, which stays active. On the cover it would be switched off
    // together with the object it has to switch on.
    auto& animator = root.add<engine::Animator>(transitionAnimation());
    auto& controller = root.add<TransitionController>();
    controller.transition = animator.ref<engine::Animator>();
    // Waits 0.1 seconds past kCoverSeconds, so the scene change comes after the cover time and not
    // right on its end. This replaces the field's default of 0.6.
    controller.transition_time = kCoverSeconds + 0.1f;
    auto& cover = root.createChild("Cover");
    fillParent(cover);
    cover.add<engine::Image>().setColor(palette::sky);
    auto& star = engine::UiFactory::image(cover, "Star", {0, 40}, {320, 320}, iconSprite("star"));
    star.setPreserveAspect(true);
    star.setRaycastTarget(false);
    auto& dots = engine::UiFactory::image(cover, "Circle", {0, -230}, {150, 150}, iconSprite("loading"));
    dots.setRaycastTarget(false);
    cover.add<LoadingCircle>().loadingCircle = dots.ref<engine::Image>();  // turns once the cover shows
    cover.setActive(false);  // the animation switches it on
}

// host gets the LoadingCircle component and circleObject the image it works on. They are one
// object for the plain circle, and root and child in the overlay. An Image already on circleObject
// is reused, so it does not get a second one.
void buildLoadingCircleOn(GameObject& host, GameObject& circleObject) {
    auto& circle = circleObject.get<engine::Image>() ? *circleObject.get<engine::Image>()
                                                      : circleObject.add<engine::Image>();
    if (auto s = iconSprite("loading")) circle.setSprite(s);
    circle.setColor(palette::sky);
    circle.setRaycastTarget(false);
    host.add<LoadingCircle>().loadingCircle = circle.ref<engine::Image>();
}

void buildLoadingCircle(GameObject& root) {
    rectOf(root).setSizeDelta({180, 180});
    buildLoadingCircleOn(root, root);
}

void buildLoadingOverlay(GameObject& root) {
    fillParent(root);
    root.add<engine::CanvasGroup>();
    auto& animator = root.add<engine::Animator>(loadingOverlayAnimation());
    root.add<LoadingController>().transition = animator.ref<engine::Animator>();
    auto& dim = dimBackdrop(root).gameObject();  // takes every tap while the overlay shows
    auto& disc = engine::UiFactory::image(dim, "Disc", {0, 0}, {300, 300}, circleSprite());
    disc.setRaycastTarget(false);
    auto& circle = engine::UiFactory::panel(root, "Circle", {0, 6}, {200, 200});
    buildLoadingCircleOn(root, circle);
}

void buildBackButton(GameObject& root) {
    auto& button = styleIconButton(root, "back", 150.0f, palette::orange);
    // Anchored to the parent's upper left corner, {0, 1}; y counts upward, so -115 moves the
    // button down into the screen.
    rectOf(root).place({0, 1}, {125, -115}, {150, 150});
    // The target scene is not known to the template; addBackButton sets backToScene on the copy.
    root.add<BackButtonController>().backButton = button.ref<engine::Button>();
}

void buildRetryDialog(GameObject& root) {
    fillParent(root);
    // The menus find the buttons by position: root / first child / first child / [2] and [3].
    auto& dim = dimBackdrop(root).gameObject();
    auto& panel = cardImage(dim, "Panel", {0, 0}, {1040, 600}).gameObject();
    // Title and Message take positions 0 and 1 in the panel, which puts the Cancel and Retry slots
    // at 2 and 3, where retryDialogButtons looks. A child added before the slots would shift them
    // and break that lookup.
    label(panel, "Title", "Oh no!", {0, 185}, {900, 110}, kTitleSize);
    auto& message = label(panel, "Message", "We could not get it. Shall we try again?", {0, 50}, {900, 170});
    message.setAutoSize(true, 30.0f, kBodySize);
    // Each button sits as first child in a slot of its own, because the lookup takes the slot's
    // child(0) and not the slot. No click action is added here; callers reach the buttons through
    // retryDialogButtons.
    auto& cancelSlot = engine::UiFactory::panel(panel, "Cancel", {-240, -170}, {400, 150});
    roundButton(cancelSlot, "CancelButton", "Cancel", {0, 0}, {400, 150}, palette::coral);
    auto& retrySlot = engine::UiFactory::panel(panel, "Retry", {240, -170}, {400, 150});
    roundButton(retrySlot, "RetryButton", "Retry", {0, 0}, {400, 150}, palette::grass);
}

void buildSceneTitle(GameObject& root) {
    auto& ribbon = root.add<engine::Image>();
    // Slicing with a border of 48 keeps the rounded corners in shape while the middle stretches to
    // 860 by 140. Without the sprite only the tint is applied.
    if (auto s = roundedSprite()) {
        ribbon.setSprite(s);
        ribbon.setType(engine::Image::Type::Sliced);
        ribbon.setSliceBorder({48, 48, 48, 48});
    }
    ribbon.setColor(palette::sun);
    ribbon.setRaycastTarget(false);
    rectOf(root).place({0.5f, 1.0f}, {0, -95}, {860, 140});
    auto& text = root.createChild("Text");
    rectOf(text).stretch({30, 16}, {30, 8});
    // addSceneTitle writes to the first Text it finds under the root, which is this one. Wrapping
    // is off, so a long title stays on one line and shrinks, down to 32 at the least.
    auto& t = text.add<engine::Text>();
    t.setColor(palette::ink);
    t.setAlignment(engine::TextAnchor::MiddleCenter);
    t.setAutoSize(true, 32.0f, kTitleSize);
    t.setWrap(false);
    t.setRaycastTarget(false);
}

void buildTile(GameObject& root) {
    rectOf(root).setSizeDelta({300, 300});
    auto& face = styleCard(root, palette::sky);
    root.add<engine::Button>().setTargetGraphic(&face);
    // Parts sit by fractions of the tile, so a grid may give it any size.
    auto& picture = root.createChild("Image");
    // Picture and text meet at 0.36 of the height without overlapping. In a 300 by 300 tile the
    // picture gets 192 by 162 and the text band 252 by 84.
    anchorBox(picture, {0.18f, 0.36f}, {0.82f, 0.90f});
    auto& img = picture.add<engine::Image>();
    img.setPreserveAspect(true);
    // Picture and text take no raycasts, so a tap on them reaches the tile's button.
    img.setRaycastTarget(false);
    auto& text = root.createChild("Text");
    anchorBox(text, {0.08f, 0.08f}, {0.92f, 0.36f});
    auto& t = text.add<engine::Text>();
    t.setColor(engine::Color::white());
    t.setOutlineColor(palette::ink);
    t.setOutlineWidth(0.3f);
    t.setAlignment(engine::TextAnchor::MiddleCenter);
    t.setAutoSize(true, 24.0f, 96.0f);
    t.setWrap(false);
    t.setRaycastTarget(false);
}

void buildWinScreen(GameObject& root) {
    // A root canvas is fitted to the screen; one copied under another canvas fills it.
    rectOf(root).stretch();
    engine::UiSystem::install();
    // A Canvas already on the object is reused, so the root does not end up with two.
    auto& canvas = root.get<engine::Canvas>() ? *root.get<engine::Canvas>() : root.add<engine::Canvas>();
    canvas.setSortingOrder(50);  // over the game and its own canvases
    auto& sound = root.add<engine::AudioSource>();
    // The sound must wait for the win: WinCanvasController::gameWin plays it.
    sound.playOnAwake = false;
    sound.setClip(engine::Resources::loadAudioClip("Shell/win"));
    auto& controller = root.add<WinCanvasController>();
    controller.win_can = canvas.ref<engine::Canvas>();
    controller.win_aud = sound.ref<engine::AudioSource>();

    // The whole screen is the button: a child taps anywhere to go on.
    auto& winObject = root.createChild("WinButton");
    // This object carries the backdrop, the button, the pop-in animator and the card.
    // WinCanvasController::start switches it off and gameWin switches it on, so the whole screen
    // appears and hides with it.
    fillParent(winObject);
    auto& dim = winObject.add<engine::Image>();
    dim.setColor(palette::dim);
    auto& button = winObject.add<engine::Button>();
    button.setTargetGraphic(&dim);
    // The target graphic is the full-screen backdrop, so a press effect would change the whole
    // screen at each tap.
    button.setTransition(engine::Selectable::Transition::None);
    winObject.add<engine::Animator>(popInAnimation());
    controller.win_button = button.ref<engine::Button>();

    auto& card = cardImage(winObject, "Card", {0, 20}, {980, 700}, palette::cream);
    // The card and the pictures on it take no raycasts, so taps there land on the full-screen
    // button behind them.
    card.setRaycastTarget(false);
    auto& cardObject = card.gameObject();
    const float starX[3] = {-250, 0, 250};
    const float starY[3] = {150, 195, 150};
    const float starSize[3] = {210, 260, 210};
    // The middle star is the largest and sits 45 higher: i = 1 gives "Star2" at (0, 195) with size
    // 260, its neighbours have y 150 and size 210.
    for (int i = 0; i < 3; ++i) {
        auto& star = engine::UiFactory::image(cardObject, "Star" + std::to_string(i + 1), {starX[i], starY[i]},
                                              {starSize[i], starSize[i]}, iconSprite("star"));
        star.setPreserveAspect(true);
        star.setRaycastTarget(false);
    }
    auto& title = label(cardObject, "Title", "Well done!", {0, -30}, {900, 140}, 96.0f);
    title.setColor(palette::grape);
    // Only looks like a button: it has no Button of its own, and a tap on it counts as a tap on
    // the whole screen.
    auto& next = engine::UiFactory::image(cardObject, "Next", {0, -220}, {420, 150});
    if (auto s = roundedSprite()) {
        next.setSprite(s);
        next.setType(engine::Image::Type::Sliced);
        next.setSliceBorder({48, 48, 48, 48});
    }
    next.setColor(palette::grass);
    next.setRaycastTarget(false);
    auto& arrow = engine::UiFactory::image(next.gameObject(), "Icon", {0, 6}, {110, 110}, iconSprite("next"));
    arrow.setPreserveAspect(true);
    arrow.setRaycastTarget(false);
}

// g must not be null; copyOf registers the templates before it instantiates, so that the path is
// known.
GameObject& renamed(GameObject* g, const std::string& name) {
    g->setName(name);
    return *g;
}

GameObject& copyOf(const char* path, GameObject& parent, const std::string& name) {
    // Registering on demand lets the add... calls work whether or not the app has registered the
    // templates yet; later calls only find every path present.
    registerShellWidgetTemplates();
    return renamed(engine::Templates::instantiate(path, &parent), name);
}

}  // namespace

void registerShellWidgetTemplates() {
    struct Entry {
        const char* path;
        void (*build)(GameObject&);
    };
    static const Entry entries[] = {
        {kPopOver, buildPopOver},           {kTransition, buildTransition}, {kLoadingOverlay, buildLoadingOverlay},
        {kLoadingCircle, buildLoadingCircle}, {kBackButton, buildBackButton}, {kRetryDialog, buildRetryDialog},
        {kSceneTitle, buildSceneTitle},     {kTile, buildTile},             {kWinScreen, buildWinScreen},
    };
    // A path that is already present is skipped, so a template registered earlier under the same
    // path stays in force.
    for (const auto& e : entries)
        if (!engine::Templates::has(e.path)) engine::Templates::add(e.path, e.build);
}

TransitionController& addTransition(GameObject& canvas) {
    // The builder puts the controller on the root, so it is found on the copy itself.
    return *copyOf(kTransition, canvas, "Transition").get<TransitionController>();
}

GameObject& addLoadingOverlay(GameObject& canvas) {
    auto& g = copyOf(kLoadingOverlay, canvas, "Loading Overlay");
    // Only the copy is switched off; the builder leaves the template's root on. Callers show the
    // overlay with setActive(true).
    g.setActive(false);
    return g;
}

GameObject& addBackButton(GameObject& canvas, const std::string& backToScene) {
    auto& g = copyOf(kBackButton, canvas, "Back Button");
    g.get<BackButtonController>()->backToScene = backToScene;
    return g;
}

GameObject& addRetryDialog(GameObject& canvas, const std::string& message) {
    auto& g = copyOf(kRetryDialog, canvas, "Retry Dialog");
    // An empty message keeps the builder's own text.
    if (!message.empty())
        if (auto* m = findDescendant(g, "Message"))
            if (auto* t = m->get<engine::Text>()) t->setText(message);
    g.setActive(false);
    return g;
}

GameObject& addSceneTitle(GameObject& canvas, const std::string& title) {
    auto& g = copyOf(kSceneTitle, canvas, "Scene Title");
    if (auto* t = g.getInChildren<engine::Text>(true)) t->setText(title);
    return g;
}

GameObject& addTile(GameObject& parent, const std::string& name, const std::string& text, const engine::Color& color) {
    auto& g = copyOf(kTile, parent, name);
    // Replaces the sky tint that the builder gives each tile.
    if (auto* img = g.get<engine::Image>()) img->setColor(color);
    if (auto* t = g.find("Text")) t->get<engine::Text>()->setText(text);
    return g;
}

GameObject& addWinScreen(engine::Scene& scene) {
    // Built straight on a new root object and not copied from kWinScreen, as the screen brings its
    // own canvas and needs no parent. The templates need not be registered for this.
    auto& root = scene.create(WinCanvasController::kObjectName);
    buildWinScreen(root);
    return root;
}

PopOverController* openPopOver(GameObject& canvas) {
    registerShellWidgetTemplates();
    auto& t = canvas.transform();
    // Each call makes a new copy under the canvas; a prompt that is already open is neither looked
    // for nor reused.
    auto* g = engine::Templates::instantiate(kPopOver, t.position(), t.rotation(), &canvas);
    return g ? g->get<PopOverController>() : nullptr;
}

RetryDialogButtons retryDialogButtons(GameObject& dialog) {
    // Each step down is checked for null, so a dialog of another shape gives null pointers. The
    // two buttons are looked up apart, so one can be set while the other is null.
    RetryDialogButtons out;
    GameObject* first = dialog.child(0);
    GameObject* inner = first ? first->child(0) : nullptr;
    if (!inner) return out;
    auto buttonAt = [inner](int index) -> engine::Button* {
        GameObject* slot = inner->child(index);
        GameObject* holder = slot ? slot->child(0) : nullptr;
        return holder ? holder->get<engine::Button>() : nullptr;
    };
    // In the dialog built above, position 2 leads through "Cancel" to "CancelButton" and position
    // 3 through "Retry" to "RetryButton".
    out.cancel = buttonAt(2);
    out.retry = buttonAt(3);
    return out;
}

}  // namespace shell
