// The node-type table and the win screen.
#include <map>
#include <set>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "services/GameService.h"

namespace {

using NT = ConfigService::NODE_TYPE;

// Each key is an enumerator held as a plain int, so a raw game type can be looked up without a
// cast. Two types may share a scene: EXERCISE and YOGA both give "YogaScene", so the table can't
// be turned round to find a type from a scene name.
const std::map<int, std::string>& sceneOfNodeType() {
    // The map is built on the first call and lives until the program ends, so callers may keep the
    // returned reference.
    static const std::map<int, std::string> table = {
        {NT::FOLDER, "Video"},
        {NT::EREADER, "Reader Scene"},
        {NT::EWORKSHEET, "WorksheetScene"},
        {NT::SONG, "Song"},
        {NT::SEESAW_SORTER, "SeaSawMaster PictureToPicture"},
        {NT::MEMORY_TEST, "MemoryTestScene"},
        {NT::PATTERN_SEQUENCING, "Pattern Sequencing"},
        {NT::SHUTTER_CLICK, "ShutterClick"},
        {NT::BATH_TIME_BUBBLES, "BathTimeBubbles"},
        {NT::SPELL_THE_WORD, "SpellTheWord"},
        {NT::LETTER_TRACING, "LetterTracingPreloading"},
        {NT::FEED_THE_SHARK, "FeedTheSharkSerliazationScene"},
        {NT::VIDEO, "StreamedVideo"},
        {NT::UNSCRAMBLE, "Unscramble"},
        {NT::INTERACTIVE_VIDEO, "InteractiveVideo"},
        {NT::FLASH_CARDS, "FlashCard"},
        {NT::IDENTIFY_SHAPES_AND_COLORS, "IdentifyTheShapeAndColor"},
        {NT::FLOWER_BASKETS, "01-Image-To-Image"},
        {NT::HIDDEN_GAME_OBJECT, "HiddenObjectPreloading"},
        {NT::BEGINNING_SOUNDS_WHACK_A_SOUND, "WhackASoundScene"},
        {NT::WORD_FAMILIES_LISTEN_AND_SPELL, "ListenAndSpellScene"},
        {NT::WORD_FAMILIES_SPOT_THE_WORD, "SpotTheWord"},
        {NT::WORD_FAMILIES_TAP_A_STAR, "TapStarScene"},
        {NT::BLENDS_SORT_THE_BLENDS, "SortTheBlendsScene"},
        {NT::BLENDS_THE_MISSING_BLEND, "MissingBlendScene"},
        {NT::ROLE_PLAY, "RolePlayScene"},
        {NT::EXERCISE, "YogaScene"},
        {NT::YOGA, "YogaScene"},
        {NT::DANCING, "DanceScene"},
        {NT::RHYTHMIC_ACTIVITY, "RhythmicScene"},
    };
    return table;
}

constexpr const char* kUnitMenu = "Unit Menu";
constexpr const char* kWinScreen = "Canvas - WinScreen";

}  // namespace

// A type with no row gets the unit menu and raises game_Not_Ready, so the caller has a scene to go
// to and can tell it isn't the game. A type that is found leaves the flag as it was.
std::string GameService::getGameSceneNumber(int game_type) {
    const auto& table = sceneOfNodeType();
    if (auto it = table.find(game_type); it != table.end()) return it->second;
    game_Not_Ready = true;
    return kUnitMenu;
}

// The names come in ascending order of type value, because the map is sorted. The set drops
// repeats, so "YogaScene" is listed once, and the fallback menu, which has no row in the table, is
// added last.
std::vector<std::string> GameService::gameSceneNames() {
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const auto& [type, name] : sceneOfNodeType())
        if (seen.insert(name).second) out.push_back(name);
    out.push_back(kUnitMenu);
    return out;
}

// The flag is set before the lookup, so the win is recorded even in a scene without a win screen,
// where the call only logs and returns.
void GameService::gameWin() {
    game_win = true;
    auto* screen = engine::GameObject::findByName(kWinScreen);
    if (!screen) {
        engine::log(std::string("gameWin: this scene has no \"") + kWinScreen + "\"");
        return;
    }
    // The win screen's controller takes the call by name: it belongs to the scene layer.
    screen->sendMessage("gameWin");
}
