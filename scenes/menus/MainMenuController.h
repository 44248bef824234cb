#pragma once
// "Main Menu": the way to the free storybooks (the storybook list and its cover package first)
// and to the course levels (the level list first). A wait shows the loading overlay and the
// "Checking for updates" toast; a failure opens the retry dialog, whose Retry repeats what failed.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/io/Json.h"

namespace engine {
class Button;
}

class MainMenuController : public engine::Behaviour {
public:
    // --- set in the scene ---
    engine::Ref<engine::Button> free_Story_Book_Button;
    engine::Ref<engine::Button> free_Story_Book_Button_temp;
    engine::Ref<engine::Button> premium_Button;
    engine::Ref<engine::GameObject> loadingCanvas;
    engine::Ref<engine::GameObject> messageCanvas;
    engine::Ref<engine::GameObject> retryDownloadCanvas;

    // The storybook list fetched in this visit, kept for a retry of the cover download.
    engine::Json retryRes;
    // Found in the retry dialog by position when the scene starts.
    engine::Ref<engine::Button> cancelButton;
    engine::Ref<engine::Button> retryButton;

    void start() override;

    void onFreeBookButtonClicked();
    void onPremiumButtonClicked();
    void onCancelButtonClicked();
    void onEBookRetryClicked();
    void onLevelRetryClicked();

    engine::Routine getEBooks();
    // Opens the storybook shelf once the cover package is in the content store: it is fetched
    // unless "EBook_Cover_Version" records the list's version or a newer one.
    engine::Routine checkCoverVersion(engine::Json list);
    engine::Routine getLevelList();
    engine::Routine eBookRetry();
    engine::Routine levelRetry();

private:
    engine::Ref<MainMenuController> me() { return ref<MainMenuController>(); }
};
