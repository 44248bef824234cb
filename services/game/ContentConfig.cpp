// The lesson configuration "config.json" and the accessors every activity reads it through.
#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "services/GameService.h"

using engine::Json;

bool GameService::readConfigFile(int lesson_id) {
    // Set before the path is built, because getConfigFilePath reads this field: lesson 12 gives
    // "12/config.json" below the content root.
    cfg_lesson_id = lesson_id;
    std::string path = getConfigFilePath();
    if (!engine::files::isFile(path)) {
        engine::error("Lesson configuration missing: " + path);
        return false;
    }
    auto text = engine::files::readText(path);
    if (!text) {
        engine::error("Lesson configuration unreadable: " + path);
        return false;
    }
    auto obj = engine::parseJsonObject(*text, path);
    if (!obj) return false;
    // Replaced only once the new text has parsed, so a false return leaves the earlier
    // configuration in place. Pointers the accessors gave out before this line must not be used
    // after it.
    config_file_obj = std::move(*obj);
    return true;
}

// Points at the member itself, not a copy, so a change made through it is seen by the other
// accessors.
Json* GameService::getConfigFileObj() { return config_file_obj.is_null() ? nullptr : &config_file_obj; }

// Searches "game_list" from the front and returns the first entry with this id, so a later
// duplicate is never reached. The pointer leads into config_file_obj and lasts no longer than that
// tree.
Json* GameService::getGameObjFromConfigFile(int node_id) {
    Json* list = engine::jsonMember(config_file_obj, "game_list");
    if (!list || !list->is_array()) return nullptr;
    for (auto& entry : *list) {
        const Json* id = engine::jsonMember(entry, "id");
        auto value = id ? engine::jsonInt(*id) : std::nullopt;
        if (!value) {
            engine::warning("Skipped a game entry without a numeric \"id\" in lesson " + std::to_string(cfg_lesson_id));
            continue;
        }
        if (*value == node_id) return &entry;
    }
    return nullptr;
}

namespace {
// Takes a null entry, so the accessors below can pass on a failed search unchecked. A member of
// the wrong kind counts as absent, which lets callers loop over or look into the result without
// testing its kind.
Json* memberOfKind(Json* entry, const char* key, bool wantArray) {
    Json* v = entry ? engine::jsonMember(*entry, key) : nullptr;
    if (!v) return nullptr;
    return (wantArray ? v->is_array() : v->is_object()) ? v : nullptr;
}
}  // namespace

Json* GameService::getConfigFileWordList(int node_id) {
    return memberOfKind(getGameObjFromConfigFile(node_id), "word_list", true);
}

Json* GameService::getGameExtraResoucesFromConfigFile(int node_id) {
    return memberOfKind(getGameObjFromConfigFile(node_id), "resources", true);
}

Json* GameService::getGameExtraConfigFromConfigFile(int node_id) {
    return memberOfKind(getGameObjFromConfigFile(node_id), "custom_config", false);
}

std::optional<std::string> GameService::getGameExtraResoucesPathFromConfigFileByKey(int node_id,
                                                                                    const std::string& key) {
    Json* resources = getGameExtraResoucesFromConfigFile(node_id);
    if (!resources) return std::nullopt;
    for (const auto& entry : *resources) {
        const Json* k = engine::jsonMember(entry, "key");
        const Json* p = engine::jsonMember(entry, "path");
        auto keyText = k ? engine::jsonText(*k) : std::nullopt;
        auto pathText = p ? engine::jsonText(*p) : std::nullopt;
        // Tested before the key is compared, so a matching entry without a path does not end the
        // search: a later entry with the same key can still answer.
        if (!keyText || !pathText) {
            engine::warning("Skipped a resource entry without \"key\" or \"path\" for node " + std::to_string(node_id));
            continue;
        }
        // The path is returned as the configuration writes it, not joined to a folder.
        if (*keyText == key) return pathText;
    }
    return std::nullopt;
}
