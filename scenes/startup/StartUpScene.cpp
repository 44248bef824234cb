/*
 * Builds the app's first screen and hands its parts to StartUpSceneController. buildStartUp lays
 * out the logo, the texts and the version label, then buildAgreement and buildUpdateDialog add
 * their layers to the same canvas and store refs to them in the controller. No click action is
 * wired here: the controller does that in its start, so the button refs must be set by then.
 */
#include "scenes/startup/StartUpScene.h"

#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "scenes/login/LoginLook.h"
#include "scenes/shell/ShellStyle.h"
#include "scenes/startup/StartUpSceneController.h"

namespace {

using engine::GameObject;
namespace palette = shell::palette;

const char* kAgreementText =
    "Please read this with a grown-up before you start.\n"
    "\u2022 Lumora is for learning English at home and at school.\n"
    "\u2022 We keep your account safe and use it only to show your lessons.\n"
    "\u2022 Your teacher sees the worksheets you hand in.\n"
    "\u2022 Lessons are downloaded to this device so they open quickly.";

GameObject& buildAgreement(GameObject& canvas, StartUpSceneController& c) {
    auto& layer = loginlook::layer(canvas, "User Agreement");
    shell::dimBackdrop(layer);
    // Above the toasts' place near the bottom, so the tick reminder never covers the buttons.
    auto& card = shell::cardImage(layer, "Agreement Card", {0, 70}, {1480, 900}).gameObject();
    shell::label(card, "AgreementTitle", "User Agreement", {0, 360}, {1200, 100}, shell::kTitleSize);
    auto& body = shell::label(card, "AgreementText", kAgreementText, {0, 125}, {1300, 360}, 42.0f);
    // Left-aligned so that the bullets stand in one column.
    body.setAlignment(engine::TextAnchor::MiddleLeft);
    auto& tick = loginlook::tickBox(card, "AgreeToggle", "I have read and agree to the User Agreement", {0, -125},
                                    {1160, 120});
    auto& row = loginlook::buttonRow(card, "AgreementButtons", {0, -320}, {1300, 150}, 120.0f);
    // Both buttons pass {0, 0} and leave their places to the row. Together they take 880 of its
    // 1300 units, which leaves room for the gap.
    auto& disagree = shell::roundButton(row, "DisagreeButton", "Disagree", {0, 0}, {440, 150}, palette::coral);
    auto& agree = shell::roundButton(row, "AgreeButton", "Agree", {0, 0}, {440, 150}, palette::grass);
    c.userAgreementCanvas = layer.ref();
    c.toggle_btn = tick.ref<engine::Toggle>();
    c.agree_btn = agree.ref<engine::Button>();
    c.disagree_btn = disagree.ref<engine::Button>();
    // Not switched off here, unlike the update dialog: the controller's start hides or shows this
    // layer, depending on whether an acceptance is stored.
    return layer;
}

GameObject& buildUpdateDialog(GameObject& canvas, StartUpSceneController& c) {
    auto& layer = loginlook::layer(canvas, "Update Dialog");
    shell::dimBackdrop(layer);
    auto& card = shell::cardImage(layer, "Update Card", {0, 0}, {1160, 760}).gameObject();
    loginlook::picture(card, "UpdateIcon", "icon_rocket", {0, 210}, {230, 230});
    // Starts empty because the offered version is known only after the check has answered; the
    // controller then writes the message.
    auto& text = shell::label(card, "UpdateText", "", {0, -10}, {1000, 180}, shell::kBodySize);
    text.setLineSpacing(10.0f);
    auto& row = loginlook::buttonRow(card, "UpdateButtons", {0, -240}, {1000, 150}, 120.0f);
    auto& skip = shell::roundButton(row, "SkipButton", "Skip", {0, 0}, {400, 150}, palette::sky);
    auto& update = shell::roundButton(row, "UpdateButton", "Update", {0, 0}, {400, 150}, palette::orange);
    c.updateCanvas = layer.ref();
    c.updateText = text.ref<engine::Text>();
    c.update_btn = update.ref<engine::Button>();
    // The controller needs Skip by itself, because it hides this button when the update is
    // required.
    c.skip_btn = skip.ref<engine::Button>();
    layer.setActive(false);  // shown only when a newer version is offered
    return layer;
}

void buildStartUp(engine::Scene& scene) {
    auto& canvas = loginlook::screen(scene);
    auto& controller = canvas.add<StartUpSceneController>();

    loginlook::picture(canvas, "Logo", "logo", {0, 190}, {420, 420});
    shell::label(canvas, "AppTitle", "Lumora", {0, -100}, {1000, 150}, 130.0f);
    shell::label(canvas, "Tagline", "Let's read and play!", {0, -215}, {1000, 90}, shell::kBodySize);

    auto& version = shell::label(canvas, "VersionText", "", {0, 0}, {700, 70}, 34.0f);
    // Replaces the centred place given above. The label's own lower right corner is pinned 30
    // units in from the canvas's lower right corner, so the text ends there whatever its length.
    version.rectTransform().place({1, 0}, {-30, 30}, {700, 70}, {1, 0});
    version.setAlignment(engine::TextAnchor::LowerRight);

    // Added after the logo and texts so that both layers lie over them.
    buildAgreement(canvas, controller);
    buildUpdateDialog(canvas, controller);
    // Toasts go on the canvas itself and not on a dialog layer, so hiding a layer does not take a
    // toast with it.
    controller.messageCanvas = canvas.ref();
    controller.versionText = version.ref<engine::Text>();
}

}  // namespace

void registerStartUpScene() { engine::SceneManager::registerScene(kStartUpScene, buildStartUp); }
