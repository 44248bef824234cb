/*
 * Turns the game service's current node into loaded words, then opens the activity's scene. start
 * launches preload, which reads the node and its lesson configuration and either opens the scene
 * at once or awaits LoadItems; that awaits LoadItem word by word, and LoadItem awaits LoadAudio.
 * Finished records gather in this controller's dContainer and reach the game service only after
 * the last word. A failure goes through giveUp, whose leaving_ flag tells the awaiting routines to
 * stop.
 */
#include "services/PreLoadingController.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "services/game/LocalRequest.h"

using engine::Json;

namespace {

constexpr const char* kUnitMenu = "Unit Menu";

// The integer of a member, as ids and types are read ("57" and 57 alike).
std::optional<int> intOf(const Json& obj, const char* key) {
    // An absent member and one that is no integer both give nullopt, so the caller decides:
    // preload falls back to 0, LoadItem skips the word or file.
    const Json* v = engine::jsonMember(obj, key);
    auto n = v ? engine::jsonInt(*v) : std::nullopt;
    if (!n) return std::nullopt;
    return static_cast<int>(*n);
}

std::optional<std::string> textOf(const Json& obj, const char* key) {
    const Json* v = engine::jsonMember(obj, key);
    if (!v) return std::nullopt;
    return engine::jsonText(*v);
}

std::string describe(const GameService::dataContainer& d) {
    return d.word + " " + (d.sprite ? "picture" : "no picture") + " " + (d.sound ? d.sound->name() : "no sound");
}

bool needsNoWords(int type) {
    using NT = ConfigService::NODE_TYPE;
    return type == NT::FOLDER || type == NT::SONG || type == NT::VIDEO || type == NT::INTERACTIVE_VIDEO;
}

}  // namespace

void PreLoadingController::start() { startCoroutine(preload(), "preload"); }

void PreLoadingController::giveUp(const std::string& why) {
    engine::error("Pre-loading stopped: " + why);
    // The caller keeps running after this returns, so it must co_return itself; routines further
    // up the await chain learn of the failure only through this flag.
    leaving_ = true;
    if (auto* game = GameService::Instance()) game->file_Not_Ready = true;
    engine::SceneManager::loadScene(kUnitMenu);
}

void PreLoadingController::openActivity(bool inBackground) {
    auto* game = GameService::Instance();
    if (!game) return;
    std::string scene = game->getGameSceneNumber(nodeType_);
    if (inBackground) engine::SceneManager::loadSceneAsync(scene);
    else engine::SceneManager::loadScene(scene);
}

engine::Routine PreLoadingController::preload() {
    auto* game = GameService::Instance();
    if (!game) co_return;
    game_obj = game->current_game_object;
    engine::log(engine::jsonDump(game_obj));
    // These three must be set before anything else runs: the configuration read, the file paths,
    // the log texts and the choice of scene all use them.
    lessonId_ = intOf(game_obj, "parent_node_id").value_or(0);
    nodeId_ = intOf(game_obj, "id").value_or(0);
    nodeType_ = intOf(game_obj, "type").value_or(0);

    // Every node type, the media ones too, needs its lesson's configuration.
    if (!game->readConfigFile(lessonId_)) {
        giveUp("lesson " + std::to_string(lessonId_) + " has no readable configuration");
        co_return;
    }
    config_obj = game->config_file_obj;
    engine::log(std::to_string(nodeType_));

    if (needsNoWords(nodeType_)) {
        engine::log("b");
        // This branch does not touch the game service's dContainer, so the log shows whatever
        // records were already there.
        for (const auto& d : game->dContainer) engine::log(describe(d));
        openActivity(false);
        co_return;
    }
    engine::log("a");
    std::optional<Json> words;
    // The list is copied, so the routines that follow do not depend on the game service's
    // configuration object while they are suspended. A null pointer leaves words empty, which
    // LoadItems turns into an empty list.
    if (Json* list = game->getConfigFileWordList(nodeId_)) words = *list;
    co_await LoadItems(std::move(words));
}

engine::Routine PreLoadingController::LoadItems(std::optional<Json> word_list) {
    // An activity without words opens with none, not with the previous activity's.
    Json list = Json::array();
    if (word_list) list = std::move(*word_list);
    else engine::log("Node " + std::to_string(nodeId_) + " has no \"word_list\": it opens without words");
    engine::log(engine::jsonDump(list));
    engine::log(engine::jsonDump(game_obj));

    for (const auto& word : list) {
        // One word after another, so the list keeps the configuration's order.
        co_await LoadItem(word);
        // LoadItem ending says nothing about success, so the flag is checked after each word;
        // without this the loop would go on loading and later open the activity over the return to
        // the menu.
        if (leaving_) co_return;
    }
    auto* game = GameService::Instance();
    if (!game) co_return;
    // Replaces the whole list in one step, so the activity never sees a half-loaded set or words
    // left from an earlier one.
    game->dContainer = dContainer;
    openActivity(true);
}

engine::Routine PreLoadingController::LoadItem(Json word) {
    GameService::dataContainer record;
    record.word = textOf(word, "word").value_or("");
    auto wordId = intOf(word, "id");
    const Json* files = engine::jsonMember(word, "file_list");
    // Only these two members are required. A word without text is kept with an empty string, and
    // one whose "file_list" is an empty array is kept with neither sound nor picture.
    if (!wordId || !files || !files->is_array()) {
        engine::warning("Skipped word \"" + record.word + "\" of node " + std::to_string(nodeId_) +
                        ": it needs an \"id\" and a \"file_list\"");
        co_return;
    }

    // An empty path means the word has no file of that kind, and its loading step is skipped. With
    // files OGG "a", PNG "b", OGG "c", the sound path is built from "c" and the picture path from
    // "b"; other types match neither branch.
    std::string soundPath, picturePath;
    for (const auto& file : *files) {
        auto type = intOf(file, "type");
        auto pathText = textOf(file, "path");
        if (!type || !pathText) {
            engine::warning("Skipped a file of word \"" + record.word + "\" without a numeric \"type\" and a \"path\"");
            continue;
        }
        // A later file of the same kind replaces an earlier one.
        if (*type == ConfigService::FILE_TYPE::OGG)
            soundPath = GameService::getGameWordFilePath(lessonId_, *wordId, *pathText);
        else if (*type == ConfigService::FILE_TYPE::PNG)
            picturePath = GameService::getGameWordFilePath(lessonId_, *wordId, *pathText);
    }

    if (!soundPath.empty()) {
        engine::log("Sound Path: " + soundPath);
        // Capturing record by reference works because it lives in this coroutine's frame, which
        // stays alive while LoadAudio is awaited.
        std::function<void(engine::AudioClipPtr)> keep = [&record](engine::AudioClipPtr clip) {
            record.sound = std::move(clip);
        };
        co_await LoadAudio(soundPath, keep);
        if (leaving_) co_return;
    }
    if (!picturePath.empty()) {
        engine::log("Image Path: " + picturePath);
        // Unlike a sound, a picture is not checked: the word is kept whatever LoadSprite returns.
        record.sprite = LoadSprite(picturePath);
        // Pictures are decoded on this thread: one per frame at most.
        co_await engine::nextFrame();
    }
    // Added last, so a word whose sound failed never enters the list.
    dContainer.push_back(std::move(record));
}

// Either failure, of the request or of the clip, calls giveUp and ends the routine without running
// callback; LoadItem therefore has to check leaving_ after awaiting it.
engine::Routine PreLoadingController::LoadAudio(std::string audioPath, std::function<void(engine::AudioClipPtr)> callback) {
    // A local request of the file, streamed while it plays: the clip is ready before it is decoded.
    auto got = game_detail::requestLocalClip("file://" + audioPath, engine::AudioLoadMode::Stream);
    // (No ?: in a coroutine: GCC 12 may destroy a conditional's temporary twice.)
    if (!got.requestError.empty()) {
        giveUp(got.requestError);
        co_return;
    }
    if (!got.clip) {
        giveUp(got.clipError);
        co_return;
    }
    if (callback) callback(got.clip);
}

engine::SpritePtr PreLoadingController::LoadSprite(const std::string& imgpath) {
    return GameService::loadSpriteFromFile(imgpath);
}

void PreLoadingController::PlaySound(const engine::AudioClipPtr& aud) {
    if (auto* source = debugAud.get()) source->playOneShot(aud);
}
