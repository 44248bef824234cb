#pragma once
// "Unit Menu": the activities of the chosen unit as a horizontal strip of tiles (videos, songs and
// e-readers bigger, with a frame and a tag), each with a help picture behind its light bulb. A tap
// hands the activity to "PreLoadingScene"; an e-reader first has its own package brought up to
// date and opens "Reader Scene". When the menu opens again after an activity failed to open, it
// says why.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/io/Json.h"

namespace engine {
class Button;
class Image;
class RectTransform;
class ScrollRect;
class Text;
}  // namespace engine

class UnitMenuController : public engine::Behaviour {
public:
    static inline const char* GAME_NOT_READY = "Game not ready yet.";
    static inline const char* FILE_NOT_READY = "Error in loading asset";
    static inline const char* HELP_KEY = "parent_tile";
    // Tags of the big tiles, from the built-in pictures.
    static inline const char* TAG_VIDEO = "Menus/Unit Menu/tags/tag0001";
    static inline const char* TAG_SONG = "Menus/Unit Menu/tags/tag0002";
    static inline const char* TAG_EREADER = "Menus/Unit Menu/tags/tag0003";
    // Strip geometry in canvas units: a normal tile is this wide, a big one 1.2 times as wide.
    static constexpr float TILE_WIDTH = 320.0f;
    static constexpr float TILE_GAP = 20.0f;
    static constexpr float BIG_SCALE = 1.2f;
    static constexpr float FIRST_OFFSET = 404.0f;     // the start value of x, left of the centre
    static constexpr float MIXED_STEP = 372.0f;       // between a normal and a big tile

    // --- set in the scene ---
    engine::Ref<engine::GameObject> activity_Object;  // the activity tile template (switched off)
    engine::Ref<engine::RectTransform> activity_Content_Holder;  // the strip
    engine::Ref<engine::GameObject> activity_Canvas;             // its horizontal scale converts pixels
    engine::Ref<engine::GameObject> lightBulbScroller;           // the help panel
    engine::Ref<engine::GameObject> lightBulbBackground;
    engine::Ref<engine::Button> lightBulbCloseButton;
    engine::Ref<engine::Image> helpImage;
    engine::Ref<engine::Button> backButton;
    engine::Ref<engine::Text> unitTitle;
    engine::Ref<engine::Text> debug_Text;
    engine::Ref<engine::GameObject> messageCanvas;
    engine::Ref<engine::GameObject> loadingCanvas;
    engine::Ref<engine::GameObject> retryDownloadCanvas;
    // The help panel's height without a picture; a picture adds its own height.
    float lightBulbBaseHeight = 220.0f;
    // The tallest the help panel grows; a taller picture scrolls inside it.
    float lightBulbMaxHeight = 960.0f;

    engine::Ref<engine::Button> cancelButton;  // found in the retry dialog by position
    engine::Ref<engine::Button> retryButton;
    bool enable_Swipe = false;

    void start() override;
    void update() override;

    void init();
    void pageInit();
    void generateButtons();
    void onBackButtonClicked();
    void onCancelButtonClicked();
    void ChangeScene(engine::Json activity);
    engine::Routine CheckEReaderVersion(engine::Json eReader);
    // Brings a unit's whole content up to date; kept for a menu that checks content by unit.
    engine::Routine CheckUnitContent(engine::Json node);
    void onLightBulbClicked(std::string path);
    engine::Routine onLightBulbClick(std::string path);
    void onLightBulbCloseClicked();

    // Big tiles: e-readers, songs, videos and interactive videos.
    static bool isBigTile(int nodeType);
    // The built-in tag picture of a big tile's node type; none for the others.
    static const char* tagOf(int nodeType);

private:
    void showWhyLastActivityFailed();
    engine::ScrollRect* helpScrollView() const;
    engine::Ref<UnitMenuController> me() { return ref<UnitMenuController>(); }
};
