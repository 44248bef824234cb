#pragma once
// "Sub Menu": the units of the chosen level as a horizontal strip of tiles, with a numbered marker
// per unit. A tap fetches the unit's activities, brings the unit's package (its configuration, the
// activity covers and files) up to date and opens "Unit Menu". The strip slides back to where it
// was when a tile was last tapped; the back button forgets that place.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/io/Json.h"

namespace engine {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace engine

class SubMenuController : public engine::Behaviour {
public:
    static inline const char* NO_UNIT_LIST = "Error has occured, please restart the application.";
    // Built-in picture of the level: this followed by the level's id.
    static inline const char* LEVEL_PICTURE = "Menus/Sub Menu/level/000";
    // Space between two unit tiles.
    static constexpr float TILE_GAP = 20.0f;

    // --- set in the scene ---
    engine::Ref<engine::GameObject> sub_Menu_Button;  // the unit tile template (switched off)
    engine::Ref<engine::RectTransform> sub_Menu_Button_Holder;  // the strip
    engine::Ref<engine::GameObject> unit_Selection_Canvas;      // its horizontal scale converts pixels
    engine::Ref<engine::GameObject> star_Holder;
    engine::Ref<engine::GameObject> star_Object;  // the unit marker template (switched off)
    engine::Ref<engine::Image> level_image;
    engine::Ref<engine::Button> back_Button;
    engine::Ref<engine::Text> debug_Text;
    engine::Ref<engine::GameObject> messageCanvas;
    engine::Ref<engine::GameObject> loadingCanvas;
    engine::Ref<engine::GameObject> retryDownloadCanvas;

    engine::Ref<engine::Button> cancelButton;  // found in the retry dialog by position
    engine::Ref<engine::Button> retryButton;
    bool enable_Swipe = false;  // set once the strip has slid into place

    void start() override;
    void update() override;

    void init();
    void pageInit();
    void generateButtons();
    void onBackButtonClicked();
    void onCancelButtonClicked();
    void onButtonClicked(engine::Json unit, int unitNumber);
    engine::Routine onButtonClick(engine::Json unit);
};
