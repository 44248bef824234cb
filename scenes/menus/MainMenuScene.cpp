// "Main Menu": two big cards (storybooks, the course), a small storybook button and the way to
// log in, over the menus' background.
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "scenes/menus/MainMenuController.h"
#include "scenes/menus/MenuLook.h"
#include "scenes/menus/MenuScenes.h"
#include "scenes/shell/SceneButtons.h"
#include "scenes/shell/ShellStyle.h"
#include "scenes/shell/ShellWidgets.h"
#include "services/UserService.h"

using engine::GameObject;
namespace palette = shell::palette;

namespace {

// A big picture card that is a button, with its label on the card's lower band.
engine::Button& card(GameObject& parent, const std::string& name, const std::string& art, const std::string& text,
                     glm::vec2 position) {
    auto& img = engine::UiFactory::image(parent, name, position, {640, 560}, menus::look::sprite(art));
    // Without its art the card is still visible, as a plain sky-coloured block.
    if (!img.sprite()) img.setColor(palette::sky);
    auto& button = img.gameObject().add<engine::Button>();
    button.setTargetGraphic(&img);
    // The card reaches from -280 to 280 in height; a label 90 high at -192 covers -237 to -147,
    // which keeps it within the lower part.
    auto& label = shell::label(img.gameObject(), "Text", text, {0, -192}, {520, 90}, 66.0f);
    label.setColor(engine::Color::white());
    label.setOutlineColor(palette::ink);
    label.setOutlineWidth(0.25f);
    label.setWrap(false);
    // Lets a tap on the words reach the card's image, which is the button.
    label.setRaycastTarget(false);
    return button;
}

// A round button with one of the menus' white icons.
engine::Button& roundIconButton(GameObject& parent, const std::string& name, const std::string& icon,
                                glm::vec2 anchor, glm::vec2 position, const engine::Color& color) {
    auto& g = engine::UiFactory::panel(parent, name, position, {150, 150});
    // Sets the position again, now counted from the given anchor: {1, 1} with {-125, -115} lies
    // inward from the top-right corner.
    g.useTransform<engine::RectTransform>().place(anchor, position, {150, 150});
    auto& face = g.add<engine::Image>();
    if (auto s = shell::circleSprite()) face.setSprite(s);
    face.setColor(color);
    auto& button = g.add<engine::Button>();
    button.setTargetGraphic(&face);
    auto& symbol = engine::UiFactory::image(g, "Icon", {0, 4}, {84, 84}, menus::look::sprite(icon));
    symbol.setPreserveAspect(true);
    // The icon lies on top of the face and must not take the taps meant for it.
    symbol.setRaycastTarget(false);
    return button;
}

void buildMainMenu(engine::Scene& scene) {
    auto& canvas = menus::look::screen(scene);
    shell::addSceneTitle(canvas, "Lumora");

    // With a width of 640 and centres at -370 and 370, the inner edges lie at -50 and 50, leaving
    // a gap of 100 between the cards.
    auto& books = card(canvas, "StoryBooksButton", "main_storybooks", "Storybooks", {-370, -40});
    auto& course = card(canvas, "CourseButton", "main_course", "Let's learn!", {370, -40});
    auto& smallBooks = roundIconButton(canvas, "StoryBooksSmallButton", "icon_book", {1, 1}, {-125, -115}, palette::grape);

    // Visitors log in here; a stored user goes through the login scene straight to their own zone.
    if (engine::SceneManager::hasScene(kLoginSceneName)) {
        std::string who = "Log in";
        // The label is chosen once per build: "My school" if stored user data loads, "Log in" if
        // it does not or there is no user service.
        if (auto* users = UserService::Instance(); users && users->loadUserData()) who = "My school";
        auto& login = shell::roundButton(canvas, "LoginButton", who, {0, 0}, {360, 140}, palette::sky);
        login.rectTransform().place({0, 1}, {225, -115}, {360, 140});
        // This button carries its own target scene, so MainMenuController takes no part in the
        // login way.
        auto& go = login.gameObject().add<ButtonFunctionsController>();
        go.button = login.ref<engine::Button>();
        go.goToScene = kLoginSceneName;
    }

    auto& loading = menus::look::loadingOverlay(canvas);
    auto& retry = shell::addRetryDialog(canvas, "We could not reach the lessons. Shall we try again?");

    // Added last, when the widgets it refers to have been built.
    auto& c = canvas.add<MainMenuController>();
    c.free_Story_Book_Button = books.ref<engine::Button>();
    // The small button gets the same handler as the storybook card, so both start the same
    // download check.
    c.free_Story_Book_Button_temp = smallBooks.ref<engine::Button>();
    c.premium_Button = course.ref<engine::Button>();
    c.loadingCanvas = loading.ref();
    c.messageCanvas = canvas.ref();
    // The dialog alone is enough: start() looks up its cancel and retry buttons inside it.
    c.retryDownloadCanvas = retry.ref();
}

}  // namespace

void registerMainMenuScene() { engine::SceneManager::registerScene(kMainMenuScene, buildMainMenu); }
