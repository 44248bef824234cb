/*
 * Builds a developer scene that lists playable word game activities and opens the one that is
 * tapped. When the scene starts, a coroutine refreshes the shared sound package, then walks
 * levels, units and activities through GameService one request at a time and adds a button for
 * each match. A tap starts a second coroutine, which checks the unit's package, stores the
 * activity as the current one and loads the next scene. The activity has to be stored before the
 * load, because the game reads it from there when it starts.
 */
#include "word_games/common/WordGamesSample.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/io/Json.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "services/ConfigService.h"
#include "services/GameService.h"
#include "word_games/common/LessonContent.h"

using engine::Json;

namespace {

// A member's text ("" when it is missing or no text); replies are read without throwing.
std::string textOf(const Json& node, const char* key) {
    const Json* v = engine::jsonMember(node, key);
    return v ? engine::jsonText(*v).value_or("") : std::string();
}

// Gives no value when "id" is missing or cannot be read as a node id; callers then skip the node
// instead of failing.
std::optional<int> idOf(const Json& node) {
    const Json* v = engine::jsonMember(node, "id");
    return v ? wordgames::nodeId(*v) : std::nullopt;
}

// Only a JSON boolean true disables a unit. A missing member or another type, such as the text
// "true", leaves it enabled.
bool isDisabled(const Json& unit) {
    const Json* v = engine::jsonMember(unit, "is_disabled");
    return v && v->is_boolean() && v->get<bool>();
}

// Node types that a word game of ours plays.
bool isWordGame(const Json& node) {
    // A node without a readable "type" counts as no word game and gets no button.
    const Json* v = engine::jsonMember(node, "type");
    auto type = v ? engine::jsonInt(*v) : std::nullopt;
    return type && *type == ConfigService::NODE_TYPE::WORD_FAMILIES_SPOT_THE_WORD;
}

class WordGamesSampleController : public engine::Behaviour {
public:
    engine::Ref<engine::Text> status;
    engine::Ref<engine::GameObject> list;

    void start() override { startCoroutine(fetch(), "fetch"); }

private:
    void say(const std::string& text) {
        engine::log("Word Games Sample: " + text);
        if (auto* s = status.get()) s->setText(text);
    }

    engine::Routine fetch() {
        GameService* gs = GameService::Instance();
        if (!gs) co_return;
        say("Bringing the sound parts up to date...");
        std::optional<Json> global;
        // The reply lands in a local of this coroutine, which lives on across the co_await, so it
        // can be tested right after it. The requests below use the same pattern.
        GameService::JsonResult takeGlobal = [&global](std::optional<Json> d) { global = std::move(d); };
        co_await gs->getGlobalPackageInfo(takeGlobal);
        if (global) {
            std::string url = textOf(*global, "url");
            std::string root = GameService::getRootResourceFolderPath();
            bool unpacked = false;
            GameService::FlagResult takeFlag = [&unpacked](bool ok) { unpacked = ok; };
            co_await gs->downloadAndUnzipPackage(url, root, takeFlag);
            // A failed sound package is reported, but the listing goes on; missing levels further
            // down end it.
            if (!unpacked) say("The sound parts could not be fetched.");
        }

        say("Looking for word games...");
        std::optional<Json> levels;
        GameService::JsonResult takeLevels = [&levels](std::optional<Json> d) { levels = std::move(d); };
        co_await gs->getLevels(takeLevels);
        if (!levels) {
            say("No levels: is the web service running?");
            co_return;
        }
        // Counts the buttons and doubles as the row number: the postfix increment gives the first
        // button row 0.
        int found = 0;
        for (const Json& level : *levels) {
            auto levelId = idOf(level);
            if (!levelId) continue;
            std::optional<Json> units;
            GameService::JsonResult takeUnits = [&units](std::optional<Json> d) { units = std::move(d); };
            co_await gs->getFreeUnits(*levelId, takeUnits);
            // A level without a units reply is passed over, so one failed request does not hide
            // the games of the other levels.
            if (!units) continue;
            for (const Json& unit : *units) {
                auto unitId = idOf(unit);
                if (!unitId || isDisabled(unit)) continue;
                std::optional<Json> activities;
                GameService::JsonResult takeActivities = [&activities](std::optional<Json> d) { activities = std::move(d); };
                co_await gs->getFreeActivities(*unitId, takeActivities);
                if (!activities) continue;
                for (const Json& activity : *activities)
                    if (isWordGame(activity)) addButton(unit, activity, found++);
            }
        }
        say(found ? "Tap a word game." : "No word games offered.");
    }

    void addButton(const Json& unit, const Json& activity, int row) {
        auto* parent = list.get();
        if (!parent) return;
        std::string id = textOf(activity, "id");
        std::string label = textOf(unit, "name") + ": " + textOf(activity, "name");
        // Rows step down by 170 from y 200: row 0 sits at 200, row 1 at 30, row 2 at -140. With a
        // height of 140 that leaves a gap of 30 between buttons.
        auto& b = engine::UiFactory::button(*parent, "Activity_" + id, label,
                                            {0.0f, 200.0f - 170.0f * static_cast<float>(row)}, {1300, 140});
        // The lambda holds copies of both nodes, because the replies they come from are locals of
        // fetch() and may be gone by the time of a tap.
        b.onClick.add([self = self<WordGamesSampleController>(), unit, activity] {
            if (auto* s = self.get()) s->startCoroutine(s->open(unit, activity), "open");
        });
    }

    // Both nodes are taken by value: the coroutine still reads them after its first suspension,
    // when the caller's objects may no longer exist.
    engine::Routine open(Json unit, Json activity) {
        GameService* gs = GameService::Instance();
        auto unitId = idOf(unit);
        if (!gs || !unitId) co_return;
        say("Bringing " + textOf(unit, "name") + " up to date...");
        bool current = false;
        GameService::FlagResult takeFlag = [&current](bool ok) { current = ok; };
        std::string folder = GameService::getResourceFolderPath(*unitId);
        std::string key = ConfigService::PREMIUM_UNIT_COVER_PREFKEY;
        // The controller sits on the child "Sample" of the canvas, so its parent is the canvas.
        engine::GameObject* canvas = gameObject().parent();
        co_await gs->checkVersionUsingKey(unit, key, folder, canvas, takeFlag);
        if (!current) {
            say("The lesson could not be fetched.");
            co_return;
        }
        wordgames::setCurrentGameObject(activity);
        // Without a registered "PreLoadingScene" the game scene is opened directly.
        const char* next = engine::SceneManager::hasScene("PreLoadingScene") ? "PreLoadingScene" : "SpotTheWord";
        engine::SceneManager::loadScene(next);
    }
};

void buildSample(engine::Scene& scene) {
    auto& camObj = scene.create("Main Camera");
    auto& cam = camObj.add<engine::Camera>();
    cam.setBackgroundColor(engine::Color(1.0f, 0.97f, 0.91f));
    engine::UiFactory::eventSystem(scene);
    auto& canvas = engine::UiFactory::canvas(scene, "Canvas").gameObject();
    auto& title = engine::UiFactory::text(canvas, "Title", "Word games", {0, 440}, {1600, 120}, 80);
    title.setAlignment(engine::TextAnchor::MiddleCenter);
    title.setColor(engine::Color(0.11f, 0.21f, 0.34f));
    auto& status = engine::UiFactory::text(canvas, "StatusText", "", {0, 330}, {1600, 80}, 44);
    status.setAlignment(engine::TextAnchor::MiddleCenter);
    status.setColor(engine::Color(0.11f, 0.21f, 0.34f));
    auto& list = engine::UiFactory::panel(canvas, "Activities", {0, -60}, {1400, 700});
    auto& controller = canvas.createChild("Sample").add<WordGamesSampleController>();
    // Both references must be set before fetch() needs them: without a list, addButton() returns
    // without making a button.
    controller.status = status.ref<engine::Text>();
    controller.list = list.ref();
}

}  // namespace

void registerWordGamesSample() { engine::SceneManager::registerScene(kWordGamesSampleScene, buildSample); }
