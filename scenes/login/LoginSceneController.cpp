/*
 * Runs the login by password or by phone code, from a button tap to the next scene. Each way
 * starts a coroutine that waits for the user service, collects the reply in a shared holder and
 * passes it to handleLoginReply, which routes the user, opens the access-limit prompt or shows a
 * toast. Confirming the prompt sets is_reset_limit and repeats the login of the form still
 * showing; the flag goes out with that request and is cleared afterwards. The wait before another
 * code can be asked for is kept in time_left and in the disabled state of the get-code button,
 * which update() reads each time.
 */
#include "scenes/login/LoginSceneController.h"

#include <cmath>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "scenes/shell/TransitionController.h"
#include "services/ConfigService.h"
#include "services/LocalizationService.h"
#include "services/ToastMessageTool.h"
#include "services/UserService.h"

namespace {

using engine::Json;

const std::string kLoginFailed = "Login failed. Please try again.";
const std::string kUnknownUserType = "This account cannot be used in the app.";

// Without a localisation service the key itself is returned, so the user still sees some text.
std::string localised(const std::string& key) {
    auto* l10n = LocalizationService::Instance();
    return l10n ? l10n->getString(key) : key;
}

std::string languageKey() {
    auto* l10n = LocalizationService::Instance();
    return l10n ? l10n->getLanguageKey() : LocalizationService::DEFAULT_LANGUAGE_KEY;
}

void setActive(const engine::Ref<engine::GameObject>& g, bool on) {
    if (auto* go = g.get()) go->setActive(on);
}

bool isShown(const engine::Ref<engine::GameObject>& g) {
    auto* go = g.get();
    return go && go->activeInHierarchy();
}

// A missing key, a null, a value that cannot be read as text and an empty string all count as no
// text, which lets failureMessage move on to its next choice.
std::optional<std::string> textUnder(const Json& data, const std::string& key) {
    const Json* v = engine::jsonMember(data, key);
    if (!v || v->is_null()) return std::nullopt;
    auto t = engine::jsonText(*v);
    if (!t || t->empty()) return std::nullopt;
    return t;
}

}  // namespace

void LoginSceneController::start() {
    if (auto* l10n = LocalizationService::Instance()) l10n->init();
    auto self = this->self<LoginSceneController>();
    if (auto* b = login_btn.get())
        b->onClick.add([self] {
            if (auto* s = self.get()) s->loginButtonPressed();
        });
    if (auto* b = forget_password.get())
        b->onClick.add([self] {
            if (auto* s = self.get()) s->ForgetPassword();
        });

    auto* users = UserService::Instance();
    // The user type is read after loadUserData has succeeded. A type without a scene gives an
    // empty name, and the user then stays on the login options.
    if (users && users->loadUserData()) {
        // A stored user goes straight on, without the transition.
        std::string scene = sceneForUserType(users->user_type_id);
        if (!scene.empty()) engine::SceneManager::loadScene(scene);
    }
}

void LoginSceneController::update() {
    // A disabled button is the sign that a countdown is running. While the button is enabled there
    // is nothing to count, whatever time_left holds.
    auto* button = otpButton();
    if (!button || button->interactable()) return;
    // Written as a negated comparison so that a NaN also ends the wait instead of leaving the
    // button disabled.
    if (!(time_left > 0.0f)) {
        resetGetOTPButton();
        return;
    }
    // The last step may take the value slightly below zero; the next update then resets the
    // button.
    time_left -= engine::Time::deltaTime();
    // Halves go to the even neighbour, as the label always has.
    const double shown = std::nearbyint(static_cast<double>(time_left));
    // With the default rounding mode 118.5 shows as 118 and 119.5 as 120. The cast to an integer
    // also turns a rounded -0.0 into a plain "0".
    if (auto* label = OTPButton ? OTPButton->find("Text") : nullptr)
        if (auto* text = label->get<engine::Text>()) text->setText(std::to_string(static_cast<long long>(shown)));
}

std::string LoginSceneController::sceneForUserType(int user_type_id) {
    if (user_type_id == ConfigService::UT_STAFF) return "Select Class";
    if (user_type_id == ConfigService::UT_PARENT || user_type_id == ConfigService::UT_STUDENT) return "School Zone";
    return "";
}

// With preferredKey "xx", a reply of {"data": {"en": "Wrong code"}} has no text under "xx" and
// gives "Wrong code". If "data" is missing or is not an object, the result is "Unknown error".
std::string LoginSceneController::failureMessage(const std::optional<Json>& reply, const std::string& preferredKey) {
    if (reply) {
        if (const Json* data = engine::jsonMember(*reply, "data"); data && data->is_object()) {
            if (auto t = textUnder(*data, preferredKey)) return *t;
            if (auto t = textUnder(*data, "en")) return *t;
        }
    }
    return "Unknown error";
}

std::string LoginSceneController::forgetPasswordAddress() {
    return ConfigService::serverAddress() + "/forget-password/?lang=en";
}

engine::Button* LoginSceneController::otpButton() const {
    auto* go = OTPButton.get();
    return go ? go->get<engine::Button>() : nullptr;
}

// A missing holder or field reads as empty text, which the phone-code handlers treat as not filled
// in.
std::string LoginSceneController::fieldText(const engine::Ref<engine::GameObject>& holder) const {
    auto* go = holder.get();
    auto* field = go ? go->getInChildren<engine::InputField>(true) : nullptr;
    return field ? field->text() : std::string();
}

void LoginSceneController::showError(const std::string& message) {
    if (auto* tool = ToastMessageTool::Instance()) tool->showErr(can.get(), message);
}

void LoginSceneController::goTo(const std::string& scene) {
    if (auto* t = transitions.get()) t->TransitionStart(scene);
    else engine::SceneManager::loadScene(scene);
}

// --- password login ---

void LoginSceneController::loginButtonPressed() {
    // Disabled before the request starts, so that a second tap does not start another login
    // meanwhile. login() enables it again unless the user is being routed onward.
    if (auto* b = login_btn.get()) b->setInteractable(false);
    startCoroutine(login(), "login");
}

engine::Routine LoginSceneController::login() {
    // The callback shares ownership of this holder, so it can still write to it if it runs after
    // the coroutine's frame has gone. It stays empty if there is no user service.
    auto reply = std::make_shared<std::optional<Json>>();
    if (auto* users = UserService::Instance()) {
        std::string account = user_id ? user_id->text() : std::string();
        std::string secret = password ? password->text() : std::string();
        UserService::Result take = [reply](const std::optional<Json>& r) { *reply = r; };
        co_await users->login(std::move(account), std::move(secret), is_reset_limit, std::move(take));
    }
    // Cleared after the request has taken it, whatever the outcome, so one confirmation of the
    // prompt counts for one login. Clearing it earlier would send the repeat without the reset.
    is_reset_limit = false;
    if (!handleLoginReply(*reply, "en"))
        if (auto* b = login_btn.get()) b->setInteractable(true);
}

bool LoginSceneController::handleLoginReply(const std::optional<Json>& reply, const std::string& messageKey) {
    if (!reply) {
        // No reply to read: the account needed activation and it failed, or the reply was dropped.
        showError(kLoginFailed);
        return false;
    }
    // Success is tested before the error code. From the reply only the name is copied here; the
    // user type is taken from the user service, and a reply without a name leaves user_name as it
    // was.
    if (UserService::isLoginSuccess(*reply)) {
        auto* users = UserService::Instance();
        if (!users) {
            showError(kLoginFailed);
            return false;
        }
        const Json* data = engine::jsonMember(*reply, "data");
        if (const Json* name = data ? engine::jsonMember(*data, "name") : nullptr)
            if (auto t = engine::jsonText(*name)) users->user_name = *t;
        std::string scene = sceneForUserType(users->user_type_id);
        // The login itself has succeeded, but there is nowhere to go, so the type is logged and
        // the form becomes usable again.
        if (scene.empty()) {
            engine::error("Login of a user type the app has no scene for: " + std::to_string(users->user_type_id));
            showError(kUnknownUserType);
            return false;
        }
        goTo(scene);
        return true;
    }
    const Json* code = engine::jsonMember(*reply, "code");
    // A missing code, or one that does not read as an integer, does not match and falls through to
    // the toast.
    if (code && engine::jsonInt(*code) == ConfigService::ERR_CODE_REACH_ACCESS_CONTROL_LIMIT) {
        setActive(ResetCanvasGO, true);
        return false;
    }
    showError(failureMessage(reply, messageKey));
    return false;
}

void LoginSceneController::ForgetPassword() {
    if (!engine::urlOpener().open(forgetPasswordAddress())) engine::warning("Could not open the forgotten-password page");
}

// --- panels ---

void LoginSceneController::onIDLoginButtonClick() {
    setActive(OptionsCanvasGO, false);
    setActive(IDLoginCanvasGO, true);
}

void LoginSceneController::onPhoneNumberLoginButtonClick() {
    setActive(OptionsCanvasGO, false);
    setActive(OTPCanvasGO, true);
}

// Unlike the choice on the options layer, this leaves the account layer active behind the phone
// layer. onBackButtonClick therefore hides both.
void LoginSceneController::onOTPLoginButtonClick() { setActive(OTPCanvasGO, true); }

// Serves the back buttons of both forms and of the prompt. The prompt closes first and the handler
// returns, so the user is back on the form with its entries; without that return, closing the
// prompt would also leave the form.
void LoginSceneController::onBackButtonClick() {
    if (isShown(ResetCanvasGO)) {
        setActive(ResetCanvasGO, false);
        return;
    }
    setActive(IDLoginCanvasGO, false);
    setActive(OTPCanvasGO, false);
    setActive(OptionsCanvasGO, true);
}

// --- phone-code login ---

void LoginSceneController::onGetOTPButtonClick() {
    const std::string dial = fieldText(DialCodeInput);
    const std::string number = fieldText(PhoneNumberInput);
    if (dial.empty() || number.empty()) {
        showError(localised("err_phone_numer_invalid"));
        return;
    }
    startCoroutine(getLoginOTP(dial + number), "getLoginOTP");
    // update() counts while the button is disabled, so both settings are needed: with time_left at
    // 0 the next update would enable the button at once.
    time_left = OTP_TIME;
    if (auto* b = otpButton()) b->setInteractable(false);
}

engine::Routine LoginSceneController::getLoginOTP(std::string phone_number) {
    // Two holders tell three outcomes apart: the callback never ran, it ran with no value (the
    // code was sent), or it ran with a value (the refusal).
    auto answered = std::make_shared<bool>(false);
    auto refusal = std::make_shared<std::optional<Json>>();
    if (auto* users = UserService::Instance()) {
        UserService::Result take = [answered, refusal](const std::optional<Json>& r) {
            *answered = true;
            *refusal = r;
        };
        co_await users->sendLoginOTPSMS(std::move(phone_number), std::move(take));
    }
    if (!*answered) {
        resetGetOTPButton();
        co_return;
    }
    // The get-code button is left disabled here, and update() goes on counting down until another
    // code may be asked for.
    if (!*refusal) {
        setActive(OTPInput, true);
        setActive(OTPSubmitButton, true);
        co_return;
    }
    resetGetOTPButton();
    // The refusal is itself the set of messages by language, while failureMessage looks under
    // "data". So {"en": "Bad number"} is wrapped as {"data": {"en": "Bad number"}}.
    Json envelope = Json::object();
    envelope["data"] = **refusal;
    showError(failureMessage(envelope, languageKey()));
}

// Ends the wait, whether it ran out or the request failed. Enabling the button stops the counting
// in update(), and the label replaces the last number shown.
void LoginSceneController::resetGetOTPButton() {
    if (auto* b = otpButton()) b->setInteractable(true);
    time_left = 0.0f;
    if (auto* label = OTPButton ? OTPButton->find("Text") : nullptr)
        if (auto* text = label->get<engine::Text>()) text->setText(localised("get_otp"));
}

// Also called by loginAgain, so the number and the code are read from the fields again and must
// still be filled in for a repeat.
void LoginSceneController::onSubmitOTPButtonClick() {
    const std::string dial = fieldText(DialCodeInput);
    const std::string number = fieldText(PhoneNumberInput);
    if (dial.empty() || number.empty()) {
        showError(localised("err_phone_numer_invalid"));
        return;
    }
    const std::string code = fieldText(OTPInput);
    if (code.empty()) {
        showError(localised("err_otp_invalid"));
        return;
    }
    // submitOTP takes its strings by value because it goes on after this handler has returned and
    // the locals here are gone.
    startCoroutine(submitOTP(dial + number, code), "submitOTP");
    // This does not touch time_left. A running countdown carries on, and with none running the
    // next update enables the button again.
    if (auto* b = otpButton()) b->setInteractable(false);
}

engine::Routine LoginSceneController::submitOTP(std::string phone_number, std::string otp) {
    auto reply = std::make_shared<std::optional<Json>>();
    if (auto* users = UserService::Instance()) {
        UserService::Result take = [reply](const std::optional<Json>& r) { *reply = r; };
        co_await users->loginByOTP(std::move(phone_number), std::move(otp), is_reset_limit, std::move(take));
    }
    is_reset_limit = false;
    // The result is not needed: this way of logging in never disables its submit button, so there
    // is nothing to enable again.
    handleLoginReply(*reply, languageKey());
}

// --- access limit ---

void LoginSceneController::onResetButtonClick() {
    // Must be set before loginAgain, because the coroutine it starts passes the flag to the user
    // service.
    is_reset_limit = true;
    setActive(ResetCanvasGO, false);
    loginAgain();
}

void LoginSceneController::loginAgain() {
    // The phone layer is tested first because it can be open while the account layer is still
    // active behind it.
    if (isShown(OTPCanvasGO)) {
        onSubmitOTPButtonClick();
        return;
    }
    loginButtonPressed();
}
