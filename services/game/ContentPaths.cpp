// Where every file of the local content store lives.
#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/io/Zip.h"
#include "services/ConfigService.h"
#include "services/GameService.h"

namespace {

// A name from a package or a reply, made safe to join below a folder of the store; none (with a
// log line) when it is absolute, has a ".." step or is empty.
std::optional<std::string> safeName(const std::string& name, const char* what) {
    // Callers join the returned text, not the name they passed in.
    auto safe = engine::zip::safeEntryPath(name);
    if (!safe) engine::error(std::string("Refused ") + what + " \"" + name + "\": not a plain relative name");
    return safe;
}

std::string n(int id) { return std::to_string(id); }

}  // namespace

// Ends in a slash because the builders below append to it directly: data folder "/d" gives
// "/d/res/".
std::string GameService::getRootResourceFolderPath() {
    return engine::files::join(engine::files::dataFolder(), "res") + "/";
}

std::string GameService::getGlobalFilesFolderPath() { return getRootResourceFolderPath() + "global/"; }

// No slash at the end, unlike getGameFolderPath, so whoever appends a file name adds one first.
std::string GameService::getResourceFolderPath(int node_id) { return getRootResourceFolderPath() + n(node_id); }

// Depends on cfg_lesson_id, which readConfigFile sets, so the answer changes with the lesson last
// asked for.
std::string GameService::getConfigFilePath() const {
    return getRootResourceFolderPath() + n(cfg_lesson_id) + "/config.json";
}

// Lesson 12, word 7 and "a.png" give "12/word/7/a.png" below the root. A refused name gives an
// empty string, which loadSpriteFromFile answers with no picture.
std::string GameService::getGameWordFilePath(int lesson_node_id, int word_id, const std::string& word_file_extra_path) {
    auto name = safeName(word_file_extra_path, "word file path");
    if (!name) return {};
    return getRootResourceFolderPath() + n(lesson_node_id) + "/word/" + n(word_id) + "/" + *name;
}

// Lesson 12 and node 34 give "12/res/34/" below the root; this inner "res" is a folder of the
// lesson, not the root's own.
std::string GameService::getGameFolderPath(int lesson_node_id, int node_id) {
    return getRootResourceFolderPath() + n(lesson_node_id) + "/res/" + n(node_id) + "/";
}

std::string GameService::getGameFilePath(int lesson_node_id, int node_id, const std::string& extra_path) {
    auto name = safeName(extra_path, "activity file path");
    if (!name) return {};
    return getGameFolderPath(lesson_node_id, node_id) + *name;
}

std::string GameService::getGameFilePath(int lesson_node_id, int node_id, int usage) {
    const auto& ext = ConfigService::GAME_FILE_USAGE_EXTENSION;
    // The usage is both the file's name and the index of its ending, so it must lie inside the
    // table; the negative test comes first because the index is later cast to an unsigned type.
    if (usage < 0 || usage >= static_cast<int>(ext.size())) {
        engine::error("No file name ending for game file usage " + n(usage));
        return {};
    }
    return getGameFolderPath(lesson_node_id, node_id) + n(usage) + ext[static_cast<std::size_t>(usage)];
}

// The cover lies in the parent's folder, not the node's own: parent 5 and node 12 give
// "5/1_12.png".
std::string GameService::getCoverFilePath(int parent_node_id, int node_id) {
    return getRootResourceFolderPath() + n(parent_node_id) + "/1_" + n(node_id) + ".png";
}

std::string GameService::getEBookCoverFilePath(int node_id) {
    return getRootResourceFolderPath() + "eBooks/1_" + n(node_id) + ".png";
}

std::string GameService::getEworksheetFilePath(int node_id, int usage, int index) {
    return getRootResourceFolderPath() + n(node_id) + "/" + n(usage) + "_" + n(index) + ".png";
}

// The name puts usage before index, the reverse of the parameters: node 12, index 4, PNG and usage
// 2 give "12/2_4.png".
std::string GameService::getEReaderFilePath(int node_id, int index, int file_type, int usage) {
    std::string ext;
    switch (file_type) {
        case ConfigService::FILE_TYPE::PNG: ext = ".png"; break;
        case ConfigService::FILE_TYPE::MP3: ext = ".mp3"; break;
        case ConfigService::FILE_TYPE::OGG: ext = ".ogg"; break;
        // An unlisted type leaves the ending empty, so the path stops after the index and no line
        // is logged.
        default: break;
    }
    return getRootResourceFolderPath() + n(node_id) + "/" + n(usage) + "_" + n(index) + ext;
}

// Counts each ".png" listed for the node's folder, whatever usage its name starts with.
int GameService::getEReaderNumberOfSlides(int node_id) {
    // listFiles compares the extension exactly, so ".PNG" pages are not counted.
    return static_cast<int>(engine::files::listFiles(getResourceFolderPath(node_id) + "/", ".png").size());
}
