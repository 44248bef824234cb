#pragma once
// The login scene: account and password, or phone number and a one-time code sent by SMS; the
// access-limit prompt; routing by user type (staff to "Select Class", parents and students to
// "School Zone"). A user already stored is routed at once.
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/io/Json.h"

namespace engine {
class Button;
class InputField;
}  // namespace engine
class TransitionController;

class LoginSceneController : public engine::Behaviour {
public:
    static constexpr float OTP_TIME = 120.0f;

    // --- set in the scene ---
    engine::Ref<engine::InputField> user_id;
    engine::Ref<engine::InputField> password;
    engine::Ref<engine::Button> login_btn;
    engine::Ref<engine::Button> forget_password;
    engine::Ref<TransitionController> transitions;
    engine::Ref<engine::GameObject> can;
    engine::Ref<engine::GameObject> OptionsCanvasGO;
    engine::Ref<engine::GameObject> IDLoginCanvasGO;
    engine::Ref<engine::GameObject> OTPCanvasGO;
    engine::Ref<engine::GameObject> ResetCanvasGO;
    engine::Ref<engine::GameObject> DialCodeInput;
    engine::Ref<engine::GameObject> PhoneNumberInput;
    engine::Ref<engine::GameObject> OTPInput;
    engine::Ref<engine::GameObject> OTPSubmitButton;
    engine::Ref<engine::GameObject> OTPButton;

    float time_left = 0.0f;
    bool is_reset_limit = false;

    void start() override;
    void update() override;

    void loginButtonPressed();
    engine::Routine login();
    void ForgetPassword();

    void onIDLoginButtonClick();
    void onPhoneNumberLoginButtonClick();
    void onOTPLoginButtonClick();
    void onBackButtonClick();

    void onGetOTPButtonClick();
    engine::Routine getLoginOTP(std::string phone_number);
    void resetGetOTPButton();
    void onSubmitOTPButtonClick();
    engine::Routine submitOTP(std::string phone_number, std::string otp);

    void onResetButtonClick();
    void loginAgain();

    // The scene a user type goes to, or "" for a type the app has no place for.
    static std::string sceneForUserType(int user_type_id);
    // The message of a failure reply: "data" under preferredKey, else under "en", else "Unknown error".
    static std::string failureMessage(const std::optional<engine::Json>& reply, const std::string& preferredKey);
    // The forgotten-password page on the web service's host.
    static std::string forgetPasswordAddress();

private:
    // Success routes the user; the access limit opens the prompt; anything else is a toast.
    // False when the form should be usable again.
    bool handleLoginReply(const std::optional<engine::Json>& reply, const std::string& messageKey);
    void goTo(const std::string& scene);
    void showError(const std::string& message);
    std::string fieldText(const engine::Ref<engine::GameObject>& holder) const;
    engine::Button* otpButton() const;
};
