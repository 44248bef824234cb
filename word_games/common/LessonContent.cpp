/*
 * Gives the word games access to what GameService holds, and builds checked file paths. The node
 * and configuration getters return pointers into the service's own data, not copies, and give null
 * when the service is absent or holds no object. readLessonConfig has to succeed before
 * lessonConfig and gameCustomConfig can answer for that lesson.
 */
#include "word_games/common/LessonContent.h"

#include <limits>

#include "engine/core/Log.h"
#include "engine/io/Zip.h"
#include "services/GameService.h"

namespace wordgames {

const engine::Json* currentGameObject() {
    GameService* gs = GameService::Instance();
    if (!gs || !gs->current_game_object.is_object()) return nullptr;
    return &gs->current_game_object;
}

// Assigns over the object that currentGameObject points to, so a pointer taken earlier sees the
// new node. Without a service the node is dropped.
void setCurrentGameObject(const engine::Json& node) {
    if (GameService* gs = GameService::Instance()) gs->current_game_object = node;
}

bool readLessonConfig(int lessonId) {
    GameService* gs = GameService::Instance();
    return gs && gs->readConfigFile(lessonId);
}

const engine::Json* lessonConfig() {
    GameService* gs = GameService::Instance();
    if (!gs || !gs->config_file_obj.is_object()) return nullptr;
    return &gs->config_file_obj;
}

const engine::Json* gameCustomConfig(int activityId) {
    GameService* gs = GameService::Instance();
    return gs ? gs->getGameExtraConfigFromConfigFile(activityId) : nullptr;
}

std::optional<int> nodeId(const engine::Json& value) {
    auto v = engine::jsonInt(value);
    // Checked before the cast, which would otherwise change the id: 4294967297 narrowed to a
    // 32-bit int is 1, another node.
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(*v);
}

std::optional<std::string> wordFilePath(long long lessonId, long long wordId, const std::string& name) {
    // Wrapped as Json so that both ids go through nodeId's range check.
    auto lesson = nodeId(engine::Json(lessonId));
    auto word = nodeId(engine::Json(wordId));
    if (!lesson || !word) {
        engine::error("Word file of word " + std::to_string(wordId) + " in lesson " + std::to_string(lessonId) +
                      ": id out of range");
        return std::nullopt;
    }
    std::string path = GameService::getGameWordFilePath(*lesson, *word, name);
    if (path.empty()) return std::nullopt;
    return path;
}

std::optional<std::string> partSoundPath(const std::string& name) {
    auto safe = engine::zip::safeEntryPath(name);
    if (!safe) {
        engine::error("Refused part sound name \"" + name + "\": not a plain relative name");
        return std::nullopt;
    }
    // "parts/" is joined without a separator, so the folder path has to end in one.
    return GameService::getGlobalFilesFolderPath() + "parts/" + *safe;
}

}  // namespace wordgames
