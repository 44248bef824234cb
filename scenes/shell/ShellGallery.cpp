// "Shell Gallery": the shell's widgets on one screen, for developers to look at and try: a grid of
// word tiles under a prompt, and buttons that show the loading overlay, the retry dialog and the
// win screen. Tapping a tile plays the scene transition back into the gallery.
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "scenes/shell/FlexibleGridController.h"
#include "scenes/shell/LoadingController.h"
#include "scenes/shell/MyToggle.h"
#include "scenes/shell/PopOverController.h"
#include "scenes/shell/ShellStyle.h"
#include "scenes/shell/ShellTemplates.h"
#include "scenes/shell/ShellWidgets.h"
#include "scenes/shell/TransitionController.h"
#include "services/GameService.h"
#include "services/ToastMessageTool.h"

using engine::GameObject;
using engine::Ref;

namespace {

// Counts only the time before "End" is triggered; with the 0.3 s wait for the fade, a showing
// lasts about 3.3 s.
constexpr float kOverlaySeconds = 3.0f;

// The gallery's own wiring: opens the prompt when the scene starts and lets the overlay go again.
class ShellGalleryController : public engine::Behaviour {
public:
    // These are filled in by buildShellGallery right after the component is added. They must be
    // set before start() runs, because openPrompt returns without a prompt when canvas is empty.
    Ref<GameObject> canvas;
    Ref<GameObject> loadingOverlay;
    Ref<GameObject> retryDialog;

    void start() override { openPrompt(); }

    void openPrompt() {
        auto* c = canvas.get();
        if (!c) return;
        auto* prompt = shell::openPopOver(*c);
        if (!prompt) return;
        // Holds a handle instead of the pointer, so a tap that comes after the prompt has gone
        // does nothing.
        auto close = [p = prompt->ref<PopOverController>()] {
            if (auto* pc = p.get()) pc->destory();
        };
        // The same action is passed twice on purpose: with no right action, init would hide the
        // right button and centre the left one.
        prompt->init("Shall we play with letters today?", close, close, "No", "Yes");
    }

    // Restarts the countdown. Without the stop, a coroutine left from an earlier call would hide
    // the overlay before the new 3 s are over. Switching the overlay on is not done here but by
    // the MyToggle call that precedes this one in the tap handler.
    void showLoading() {
        stopAllCoroutines();
        startCoroutine(hideLoadingLater());
    }

    void showRetry() {
        auto* dialog = retryDialog.get();
        if (!dialog) return;
        dialog->setActive(true);
        // As the menus do: Retry's action is the step that failed, set anew each time.
        auto buttons = shell::retryDialogButtons(*dialog);
        if (buttons.retry)
            buttons.retry->onClick.set([me = ref<ShellGalleryController>()] {
                if (auto* g = me.get()) g->retryAgain();
            });
    }

    // Closes the dialog first, so the toast is not shown with the dialog still open.
    void retryAgain() {
        if (auto* dialog = retryDialog.get()) dialog->setActive(false);
        if (auto* toasts = ToastMessageTool::Instance()) toasts->showInfo(canvas.get(), "Checking for updates");
    }

private:
    engine::Routine hideLoadingLater() {
        co_await engine::seconds(kOverlaySeconds);
        if (auto* overlay = loadingOverlay.get()) {
            if (auto* lc = overlay->get<LoadingController>()) lc->EndLoading();
            // Gives the "End" fade time to finish: it takes kOverlayFadeSeconds (0.25 s), which
            // leaves 0.05 s to spare. Switching the object off sooner would cut the fade short, so
            // raise this wait if the fade gets longer.
            co_await engine::seconds(0.3f);
            overlay->setActive(false);
        }
    }
};

// Creates the widgets from back to front, as later siblings cover earlier ones: background, title
// and grid, side buttons, then overlay, dialog and transition. The wiring follows at the end
// because it needs handles to objects that must exist by then.
void buildShellGallery(engine::Scene& scene) {
    engine::UiFactory::eventSystem(scene);
    auto& canvas = engine::UiFactory::canvas(scene, "Canvas").gameObject();
    auto& background = canvas.createChild("Background");
    shell::fillParent(background);
    background.add<engine::Image>().setColor(shell::palette::cream);

    shell::addSceneTitle(canvas, "Shell Gallery");
    shell::addBackButton(canvas, "Engine Demo");

    auto& gridObject = engine::UiFactory::panel(canvas, "Grid", {-190, -70}, {1400, 800});
    auto& grid = gridObject.add<FlexibleGridController>();
    grid.fitType = FlexibleGridController::FitType::Uniform;
    grid.setPadding({20, 20, 20, 20});
    grid.spacing = {28, 28};
    grid.setChildAlignment(engine::TextAnchor::MiddleCenter);
    const char* words[] = {"cat", "dog", "sun", "hat", "bus", "pig", "fox", "cup", "egg", "jam", "bed", "web"};
    // There are twelve words and six colours, so i % 6 goes through the palette twice: "cat" (0)
    // and "fox" (6) are both sky. Words can be added freely, since the Uniform grid works out its
    // rows and columns from the child count, but the 6 must match the length of this array.
    const engine::Color colors[] = {shell::palette::sky, shell::palette::coral, shell::palette::grass,
                                    shell::palette::grape, shell::palette::orange, shell::palette::sun};
    std::vector<engine::Button*> tiles;
    int i = 0;
    for (const char* w : words) {
        auto& tile = shell::addTile(gridObject, std::string("Tile_") + w, w, colors[i % 6]);
        // Word tiles show the word alone: the text takes the whole card.
        if (auto* picture = tile.find("Image")) picture->setActive(false);
        // Anchors are fractions of the tile, here 88% of its width and 80% of its height, so the
        // word's area follows whatever cell size the grid settles on.
        if (auto* text = tile.find("Text"))
            static_cast<engine::RectTransform&>(text->transform()).setAnchors({0.06f, 0.1f}, {0.94f, 0.9f});
        tiles.push_back(tile.get<engine::Button>());
        ++i;
    }

    auto& side = engine::UiFactory::panel(canvas, "Side", {760, -70}, {340, 800});
    // The four buttons sit 180 apart and are 140 tall, which leaves a gap of 40 between
    // neighbours.
    auto& ask = shell::roundButton(side, "ShowPrompt", "Prompt", {0, 270}, {320, 140}, shell::palette::grape);
    auto& wait = shell::roundButton(side, "ShowLoading", "Loading", {0, 90}, {320, 140}, shell::palette::sky);
    auto& retry = shell::roundButton(side, "ShowRetry", "Retry", {0, -90}, {320, 140}, shell::palette::coral);
    auto& win = shell::roundButton(side, "ShowWin", "Win", {0, -270}, {320, 140}, shell::palette::grass);

    auto& overlay = shell::addLoadingOverlay(canvas);
    auto& dialog = shell::addRetryDialog(canvas);
    auto& transition = shell::addTransition(canvas);  // last: the cover goes over everything
    shell::addWinScreen(scene);

    auto& gallery = canvas.add<ShellGalleryController>();
    gallery.canvas = canvas.ref();
    gallery.loadingOverlay = overlay.ref();
    gallery.retryDialog = dialog.ref();
    auto me = gallery.ref<ShellGalleryController>();

    auto& toggle = wait.gameObject().add<MyToggle>();
    toggle.ObjectToToggle = overlay.ref();
    // The order matters: Toggle switches the overlay first, then showLoading starts the countdown
    // that ends with it switched off.
    wait.onClick.add([t = toggle.ref<MyToggle>(), me] {
        if (auto* tg = t.get()) tg->Toggle();
        if (auto* g = me.get()) g->showLoading();
    });
    ask.onClick.add([me] {
        if (auto* g = me.get()) g->openPrompt();
    });
    retry.onClick.add([me] {
        if (auto* g = me.get()) g->showRetry();
    });
    // Cancel is wired once here because its action stays the same, while showRetry sets Retry's
    // action on each opening.
    auto buttons = shell::retryDialogButtons(dialog);
    if (buttons.cancel)
        buttons.cancel->onClick.add([d = dialog.ref()] {
            if (auto* g = d.get()) g->setActive(false);
        });
    // As a finished game does: the service sets the win flag and tells the win screen.
    win.onClick.add([] {
        if (auto* game = GameService::Instance()) game->gameWin();
    });
    // Every tile shares the one transition object and names this same scene as its target, so a
    // tap ends in a freshly loaded gallery.
    for (auto* tile : tiles)
        tile->onClick.add([t = transition.ref<TransitionController>()] {
            if (auto* tc = t.get()) tc->TransitionStart(kShellGalleryScene);
        });
}

}  // namespace

// Hands the builder over as a function, so nothing of the gallery is created here. The hasScene
// check keeps a second call from registering the scene twice.
void registerShellTemplates() {
    shell::registerShellWidgetTemplates();
    if (!engine::SceneManager::hasScene(kShellGalleryScene))
        engine::SceneManager::registerScene(kShellGalleryScene, buildShellGallery);
}
