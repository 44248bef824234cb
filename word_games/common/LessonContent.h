#pragma once
// What the word games read of the content store and the scene hand-over, in one place: the chosen
// activity node, its lesson's configuration, and the paths of word files and phonics part sounds.
// Every name taken from the configuration goes through a checked path builder: an absolute name or
// one with a ".." step gives no path (and a log line), never a file outside the store.
#include <optional>
#include <string>

#include "engine/io/Json.h"

namespace wordgames {

// The activity's node record that the menus hand over (its "id", "parent_node_id", "type");
// none when nothing was chosen.
const engine::Json* currentGameObject();
// Hands a node over, as a menu does before it loads "PreLoadingScene".
void setCurrentGameObject(const engine::Json& node);

// Reads the lesson's "config.json"; false when it is missing or not a JSON object.
bool readLessonConfig(int lessonId);
// The configuration last read, none before the first good read.
const engine::Json* lessonConfig();
// The "custom_config" object of the activity's entry in the configuration last read.
const engine::Json* gameCustomConfig(int activityId);

// {root}{lesson}/word/{word}/{name}; none for a refused name or an id out of range.
std::optional<std::string> wordFilePath(long long lessonId, long long wordId, const std::string& name);
// {root}global/parts/{name}; none for a refused name.
std::optional<std::string> partSoundPath(const std::string& name);

// An id read as a node id: a number or a text of digits that fits an int.
std::optional<int> nodeId(const engine::Json& value);

}  // namespace wordgames
