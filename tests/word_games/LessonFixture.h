#pragma once
// A lesson in the content store of a test's data folder: "config.json" with one spot-the-word
// entry, the word pictures and sounds copied from the sample content, the phonics part sounds in
// the global package's "parts" folder, and the activity node handed over as a menu would.
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/io/Json.h"
#include "services/GameService.h"
#include "word_games/common/LessonContent.h"

namespace wordtest {

inline constexpr int kLesson = 900;
inline constexpr int kActivity = 901;

inline std::string media(const std::string& rel) { return std::string(LUMORA_SOURCE_DIR) + "/content/media/" + rel; }

inline engine::Json question(const std::string& family, int wordId, const std::string& word, const std::string& hilite,
                             const std::string& parts, const std::string& colors) {
    return {{"family", "-" + family}, {"familyAudio", family + ".ogg"}, {"word_id", wordId}, {"word", word},
            {"pic", word + ".png"}, {"audio", word + ".ogg"}, {"hilite", hilite}, {"partVOs", parts},
            {"hiliteColors", colors}};
}

inline engine::Json distractor(int wordId, const std::string& word) {
    return {{"word_id", wordId}, {"word", word}, {"pic", word + ".png"}, {"audio", word + ".ogg"}};
}

// cat (-at, c + at) with the distractors dog and sun, in configuration order.
inline engine::Json catConfig(bool randomize = false) {
    engine::Json questions = engine::Json::array();
    questions.push_back(question("at", 1, "cat", "0,1-2", "c.ogg,at.ogg", "RED,BLUE"));
    engine::Json distractors = engine::Json::array();
    distractors.push_back(distractor(4, "dog"));
    distractors.push_back(distractor(5, "sun"));
    return {{"randomizeQuestion", randomize}, {"question_list", questions}, {"distractors", distractors}};
}

inline std::string lessonFolder() { return GameService::getRootResourceFolderPath() + std::to_string(kLesson); }

inline void copyWord(int wordId, const std::string& word) {
    std::string dir = lessonFolder() + "/word/" + std::to_string(wordId);
    engine::files::makeFolders(dir);
    engine::files::copyFile(media("words/" + word + ".png"), dir + "/" + word + ".png", true);
    engine::files::copyFile(media("words/" + word + ".ogg"), dir + "/" + word + ".ogg", true);
}

inline void copyParts(const std::vector<std::string>& names) {
    std::string dir = GameService::getGlobalFilesFolderPath() + "parts";
    engine::files::makeFolders(dir);
    for (const auto& n : names) engine::files::copyFile(media("parts/" + n + ".ogg"), dir + "/" + n + ".ogg", true);
}

// Writes the lesson with one game entry holding customConfig (or a raw config text when given),
// and hands the activity node over.
inline void writeLesson(const engine::Json& customConfig) {
    engine::files::makeFolders(lessonFolder());
    engine::Json entry = {{"id", std::to_string(kActivity)}, {"game_type", "41"}, {"word_list", engine::Json::array()},
                          {"custom_config", customConfig}, {"resources", engine::Json::array()}};
    engine::Json config = {{"id", std::to_string(kLesson)}, {"version", "1"}, {"game_list", engine::Json::array({entry})}};
    engine::files::writeText(lessonFolder() + "/config.json", engine::jsonDump(config, 2));
    wordgames::setCurrentGameObject({{"id", kActivity}, {"parent_node_id", kLesson}, {"type", 41}});
}

// The standard fixture: the cat lesson with every file in place.
inline void writeCatLesson(bool randomize = false) {
    copyWord(1, "cat");
    copyWord(2, "hat");
    copyWord(4, "dog");
    copyWord(5, "sun");
    copyParts({"at", "c", "h"});
    writeLesson(catConfig(randomize));
}

inline float clipSeconds(const std::string& path) {
    auto clip = engine::AudioClip::load(path);
    return clip ? clip->length() : 0.0f;
}

}  // namespace wordtest
