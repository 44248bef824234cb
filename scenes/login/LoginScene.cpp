// "Login": the choice of how to log in, the account form, the phone-code form and the
// access-limit prompt, each a full-screen layer of one canvas.
#include "scenes/login/LoginScenes.h"

#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "scenes/login/LoginLook.h"
#include "scenes/login/LoginSceneController.h"
#include "scenes/login/TryAgainClickableTextController.h"
#include "scenes/shell/ShellStyle.h"
#include "scenes/shell/ShellWidgets.h"
#include "scenes/shell/TransitionController.h"

namespace {

using engine::GameObject;
using ContentType = engine::InputField::ContentType;
namespace palette = shell::palette;

// Wires a button to one of the controller's handlers through a handle, so a late tap after the
// scene has gone does nothing.
void wire(engine::Button& button, LoginSceneController& c, void (LoginSceneController::*handler)()) {
    // The lambda keeps a ref and the handler's pointer, not the controller itself, and resolves
    // the ref again at each tap.
    button.onClick.add([self = c.ref<LoginSceneController>(), handler] {
        if (auto* s = self.get()) (s->*handler)();
    });
}

// A field inside a holder object named like the controller's field (the holder is what the
// controller shows, hides and reads).
engine::InputField& heldField(GameObject& parent, const std::string& holder, const std::string& name,
                              const std::string& placeholder, glm::vec2 position, glm::vec2 size, ContentType type) {
    // The field sits at {0, 0} with the holder's own size, so position places the pair. The inner
    // field is returned; a caller that needs the holder finds it by name.
    auto& h = engine::UiFactory::panel(parent, holder, position, size);
    return loginlook::field(h, name, placeholder, {0, 0}, size, type);
}

// This layer alone stays active after building, so it is what the user sees first. The other three
// end hidden, and onBackButtonClick leads back here.
void buildOptions(GameObject& canvas, LoginSceneController& c) {
    auto& layer = loginlook::layer(canvas, "Login Options");
    // This takes the name of a scene to go to, whereas the back buttons on the cards are wired to
    // onBackButtonClick and switch layers inside this scene.
    shell::addBackButton(layer, "Main Menu");
    shell::label(layer, "OptionsTitle", "How would you like to log in?", {0, 330}, {1500, 110}, shell::kTitleSize);
    // The two picture buttons are 760 apart and 620 wide, which leaves a gap of 140 between them.
    // Widening one beyond that means moving both.
    auto& account = loginlook::pictureButton(layer, "IDLoginButton", "Account", "icon_account", {-380, -70},
                                             {620, 560}, palette::sky);
    auto& phone = loginlook::pictureButton(layer, "PhoneLoginButton", "Phone code", "icon_phone", {380, -70},
                                           {620, 560}, palette::orange);
    wire(account, c, &LoginSceneController::onIDLoginButtonClick);
    wire(phone, c, &LoginSceneController::onPhoneNumberLoginButtonClick);
    c.OptionsCanvasGO = layer.ref();
}

// The login and forgotten-password buttons are not wired here. The controller gets refs to them
// and adds their handlers in start(), so wiring them here as well would run each handler twice per
// tap.
void buildAccountForm(GameObject& canvas, LoginSceneController& c) {
    auto& layer = loginlook::layer(canvas, "Account Login");
    auto& card = shell::cardImage(layer, "Account Card", {0, -30}, {1160, 900}).gameObject();
    wire(loginlook::cardBackButton(card, "AccountBackButton"), c, &LoginSceneController::onBackButtonClick);
    shell::label(card, "AccountTitle", "Log in with your account", {0, 350}, {860, 100}, shell::kTitleSize);
    auto& account = loginlook::field(card, "UserIdField", "Account name", {0, 190}, {840, 130});
    auto& secret = loginlook::field(card, "PasswordField", "Password", {0, 30}, {840, 130}, ContentType::Password);
    auto& login = shell::roundButton(card, "LoginButton", "Log in", {0, -140}, {520, 150}, palette::grass);
    auto& forget = loginlook::textButton(card, "ForgetPasswordButton", "Forgot password?", {-240, -330}, {480, 120});
    auto& otp = loginlook::textButton(card, "UseOTPButton", "Use a phone code", {240, -330}, {480, 120});
    wire(otp, c, &LoginSceneController::onOTPLoginButtonClick);
    // These refs point straight at the input fields, which login() reads. The phone form hands
    // over holder objects instead, and fieldText looks for the field inside them.
    c.user_id = account.ref<engine::InputField>();
    c.password = secret.ref<engine::InputField>();
    c.login_btn = login.ref<engine::Button>();
    c.forget_password = forget.ref<engine::Button>();
    c.IDLoginCanvasGO = layer.ref();
    layer.setActive(false);
}

// The form works in two stages: number and "Get code" first, then the code field and its button,
// which stay hidden until getLoginOTP learns that the request was accepted.
void buildPhoneForm(GameObject& canvas, LoginSceneController& c) {
    auto& layer = loginlook::layer(canvas, "Phone Login");
    auto& card = shell::cardImage(layer, "Phone Card", {0, -30}, {1300, 900}).gameObject();
    wire(loginlook::cardBackButton(card, "PhoneBackButton"), c, &LoginSceneController::onBackButtonClick);
    shell::label(card, "PhoneTitle", "Log in with a phone code", {0, 350}, {900, 100}, shell::kTitleSize);

    shell::label(card, "PlusSign", "+", {-455, 190}, {60, 130}, 64.0f);
    auto& dial = heldField(card, "DialCodeInput", "DialCodeField", "Code", {-300, 190}, {250, 130},
                           ContentType::IntegerNumber);
    // The plus sign beside the field is a label and is never part of the number sent. The
    // controller joins the two texts as they stand, so "852" and "5550100" go out as "8525550100".
    dial.setText("852");
    dial.setCharacterLimit(4);
    heldField(card, "PhoneNumberInput", "PhoneNumberField", "Phone number", {210, 190}, {720, 130},
              ContentType::IntegerNumber)
        .setCharacterLimit(15);

    auto& getCode = shell::roundButton(card, "GetOTPButton", "Get code", {0, 25}, {520, 150}, palette::orange);
    wire(getCode, c, &LoginSceneController::onGetOTPButtonClick);

    // The code field needs a holder because the controller shows the holder as a whole and reads
    // the text through it.
    auto& codeHolder = engine::UiFactory::panel(card, "OTPInput", {-200, -170}, {520, 130});
    loginlook::field(codeHolder, "OtpField", "SMS code", {0, 0}, {520, 130}, ContentType::IntegerNumber)
        .setCharacterLimit(8);
    // Once getLoginOTP has shown the code field and its button, no handler hides them again, so
    // they are still there when the user goes back and returns to this form.
    codeHolder.setActive(false);
    auto& submit = shell::roundButton(card, "OTPSubmitButton", "Log in", {320, -170}, {400, 150}, palette::grass);
    wire(submit, c, &LoginSceneController::onSubmitOTPButtonClick);
    submit.gameObject().setActive(false);

    shell::label(card, "PhoneHint", "We will send a code to your phone.", {0, -340}, {1000, 80}, 40.0f);

    // These names must match the holder names passed to heldField above, because the result of
    // find is dereferenced directly.
    c.DialCodeInput = card.find("DialCodeInput")->ref();
    c.PhoneNumberInput = card.find("PhoneNumberInput")->ref();
    c.OTPInput = codeHolder.ref();
    c.OTPSubmitButton = submit.gameObject().ref();
    // The controller needs the whole object here: it gets the Button component from it to enable
    // or disable it, and finds its "Text" child to show the countdown.
    c.OTPButton = getCode.gameObject().ref();
    c.OTPCanvasGO = layer.ref();
    layer.setActive(false);
}

// The prompt opens above the form whose login hit the limit. That form stays active underneath,
// and loginAgain relies on this to tell which login to repeat.
void buildResetPrompt(GameObject& canvas, LoginSceneController& c) {
    auto& layer = loginlook::layer(canvas, "Access Limit");
    shell::dimBackdrop(layer);
    auto& card = shell::cardImage(layer, "Access Limit Card", {0, 0}, {1300, 820}).gameObject();
    wire(loginlook::cardBackButton(card, "ResetBackButton"), c, &LoginSceneController::onBackButtonClick);
    loginlook::picture(card, "LimitIcon", "icon_lock", {0, 250}, {210, 210});
    auto& text = shell::label(card, "TryAgainText",
                              "This account is in use on another device.\n"
                              "Log out there and continue here, or <link=try_again>try again</link>.",
                              {0, 20}, {1120, 220}, 50.0f);
    text.setRaycastTarget(true);  // its link takes taps
    text.setLineSpacing(10.0f);
    auto& link = text.gameObject().add<TryAgainClickableTextController>();
    // The link's component is given the controller's object rather than a handler, so it has to
    // find the controller through that object.
    link.game_controller = c.gameObject().ref();
    loginlook::tintLinks(text, {0.15f, 0.45f, 0.90f});
    auto& reset = shell::roundButton(card, "ResetButton", "Continue here", {0, -230}, {600, 150}, palette::orange);
    wire(reset, c, &LoginSceneController::onResetButtonClick);
    c.ResetCanvasGO = layer.ref();
    layer.setActive(false);
}

// The controller is added before the layers because each build function wires buttons to it and
// fills in its refs. The login and forgotten-password refs must be set by the time start() runs,
// or those buttons get no handler.
void buildLogin(engine::Scene& scene) {
    auto& canvas = loginlook::screen(scene);
    auto& controller = canvas.add<LoginSceneController>();
    buildOptions(canvas, controller);
    buildAccountForm(canvas, controller);
    buildPhoneForm(canvas, controller);
    buildResetPrompt(canvas, controller);
    // Without a transition the controller still works, since goTo then loads the scene directly.
    controller.transitions = shell::addTransition(canvas).ref<TransitionController>();
    controller.can = canvas.ref();
}

}  // namespace

void registerLoginScene() { engine::SceneManager::registerScene(kLoginScene, buildLogin); }
