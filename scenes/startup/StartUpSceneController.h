#pragma once
// The first scene: the user agreement until it has been accepted once, the client version check
// with its update dialog, and, beside both, bringing the content store's global package up to date.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class Button;
class Text;
class Toggle;
}  // namespace engine

class StartUpSceneController : public engine::Behaviour {
public:
    static inline const std::string AGREEMENT_KEY = "User_Agreement_Status";
    static inline const std::string NEXT_SCENE = "Main Menu";
    // How long the failed check's message shows before the app goes on without it.
    static constexpr float FAILED_CHECK_PAUSE = 2.5f;

    // --- set in the scene ---
    engine::Ref<engine::GameObject> userAgreementCanvas;
    engine::Ref<engine::Toggle> toggle_btn;
    engine::Ref<engine::Button> agree_btn;
    engine::Ref<engine::Button> disagree_btn;
    engine::Ref<engine::GameObject> updateCanvas;
    engine::Ref<engine::Text> updateText;
    engine::Ref<engine::Button> update_btn;
    engine::Ref<engine::Button> skip_btn;
    engine::Ref<engine::GameObject> messageCanvas;
    engine::Ref<engine::Text> versionText;

    void start() override;

    void UpdateBtnPressed();
    void SkipBtnPressed();
    void AgreeButtonPressed();
    engine::Routine AgreeButtonClicked();
    void DisagreeButtonPressed();
    engine::Routine CheckClientVersion();

    // Brings the global package up to date. It runs on the game service's object, not on this
    // scene, so a download under way when the scene changes still finishes and is recorded; the
    // failure toast shows only while toastCanvas lives. One run at a time: a second start while
    // one is under way does nothing.
    static engine::Routine init(engine::Ref<engine::GameObject> toastCanvas);
    // Starts init on the game service's object (unless a run is under way); false when none runs.
    static bool startGlobalPackageUpdate(engine::Ref<engine::GameObject> toastCanvas);

    // "market://details?q=pname:com.<company>.<product>"
    static std::string storePageAddress();

private:
    bool checking_ = false;
};
