#pragma once
// The app's game-side service: the visitors' server actions and the client version check, the
// local content store (paths, versioned packages, the lesson configuration), and the state that
// scenes hand to one another. One object for the whole run: `GameService::Instance()`.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/io/Json.h"
#include "engine/platform/AppInfo.h"
#include "engine/render/Sprite.h"
#include "services/ConfigService.h"
#include "services/Singleton.h"

namespace engine {
class Image;
}

class GameService : public Singleton<GameService> {
public:
    using Json = engine::Json;
    // Receives the result, or none on any failure.
    using JsonResult = std::function<void(std::optional<Json>)>;

    // --- visitors' actions on "e_lumora_app.php" and the version check on "version.php" ---
    // Each is a routine that the caller starts and waits for. The callback runs once, before the
    // routine ends; it does not run when the transport drops the reply after a token failure,
    // nor for the version check on a platform without a "platform_type".
    engine::Routine StartClientVersionCheck(JsonResult a_result);
    engine::Routine getGlobalPackageInfo(JsonResult a_result);
    engine::Routine getLevels(JsonResult a_result);
    engine::Routine getFreeUnits(int level_id, JsonResult a_result);
    engine::Routine getFreeActivities(int node_id, JsonResult a_result);
    // "data" with its "list1" put in reading order (root, then the previous-node chain).
    engine::Routine getFreeEBookList(JsonResult a_result);
    engine::Routine getFreeVideoInfo(int node_id, JsonResult a_result);
    engine::Routine getCountryAndCityList(JsonResult a_result);
    engine::Routine getSchoolListByCity(int city_id, JsonResult a_result);
    engine::Routine createGuestAccount(JsonResult a_result);
    // The password travels only as its MD5 text.
    engine::Routine dailyLogin(int id, std::string password, JsonResult a_result);

    // 32 lower-case hexadecimal digits of the text's UTF-8 bytes.
    static std::string Md5Sum(const std::string& strToEncrypt);
    // The version check's "platform_type" for a platform, or none when that platform has none.
    static std::optional<int> versionPlatformType(engine::PlatformKind kind);
    // MAIN_URL followed by the script name.
    static std::string scriptUrl(const std::string& script);

    // --- the local content store: "res" under the persistent data folder ---
    // Builders give a path and touch no file. A name taken from a package or a reply (a file's
    // "path") that is absolute or has a ".." step is refused: the builder logs it and gives "".
    static std::string getRootResourceFolderPath();  // ends with "/"
    static std::string getGlobalFilesFolderPath();   // {root}global/
    static std::string getResourceFolderPath(int node_id);  // {root}{id}, no "/" at the end
    // {root}{cfg_lesson_id}/config.json: the lesson readConfigFile was last given.
    std::string getConfigFilePath() const;
    static std::string getGameWordFilePath(int lesson_node_id, int word_id, const std::string& word_file_extra_path);
    static std::string getGameFolderPath(int lesson_node_id, int node_id);  // ends with "/"
    static std::string getGameFilePath(int lesson_node_id, int node_id, const std::string& extra_path);
    // {usage}{extension of GAME_FILE_USAGE_EXTENSION}; "" for a usage without one.
    static std::string getGameFilePath(int lesson_node_id, int node_id, int usage);
    static std::string getCoverFilePath(int parent_node_id, int node_id);
    static std::string getEBookCoverFilePath(int node_id);
    static std::string getEworksheetFilePath(int node_id, int usage, int index);
    // Note the order: index before file type, usage last; the name is {usage}_{index}{extension}.
    // A file type other than PNG, MP3 or OGG gives the name without an extension.
    static std::string getEReaderFilePath(int node_id, int index, int file_type, int usage);
    // Files directly in {root}{id}/ whose extension is exactly ".png"; 0 without the folder.
    static int getEReaderNumberOfSlides(int node_id);

    // --- the lesson configuration ("config.json") ---
    // Sets cfg_lesson_id; keeps the file in config_file_obj when it holds a JSON object (true).
    // A missing or unreadable file gives false and leaves config_file_obj as it was.
    bool readConfigFile(int lesson_id);
    // The accessors give the value inside config_file_obj itself (none when absent or of the
    // wrong kind); it stays valid until the next successful readConfigFile.
    Json* getConfigFileObj();
    Json* getGameObjFromConfigFile(int node_id);             // first entry of "game_list" with that "id"
    Json* getConfigFileWordList(int node_id);                // its "word_list" (an array)
    Json* getGameExtraResoucesFromConfigFile(int node_id);   // its "resources" (an array)
    Json* getGameExtraConfigFromConfigFile(int node_id);     // its "custom_config" (an object)
    // The "path" of the first resource whose "key" is exactly key.
    std::optional<std::string> getGameExtraResoucesPathFromConfigFileByKey(int node_id, const std::string& key);

    // --- versioned packages ---
    using FlagResult = std::function<void(bool)>;
    // Brings a node's package up to date in folderPath. server_Res is the node record ("id",
    // "url", "version"); prefString the stored-settings key of the version record; msgCanvas
    // shows the "Downloading..." toast. The caller runs it on its own component: the download runs
    // on this service and finishes even when the caller's scene closes, but then no version is
    // recorded and nobody is called back. Otherwise a_result runs once: true when the content is
    // present and current (fetched if needed).
    engine::Routine checkVersionUsingKey(Json server_Res, std::string prefString, std::string folderPath,
                                         engine::GameObject* msgCanvas, FlagResult a_result);
    // Fetches a zip package and unpacks it into path: true once unpacked; false when nothing
    // came, or it was no readable archive, or unpacking failed. A node folder is replaced whole
    // (unpacked beside it and swapped in), so an update leaves no stale files and a failed one
    // leaves the old version; the content root itself (the global package) is unpacked over.
    // Unpacking gives the frame back about every 8 ms; one unpack per folder runs at a time.
    engine::Routine downloadAndUnzipPackage(std::string url, std::string path, FlagResult a_result);
    // Unpacks an archive already in memory the same way (what downloadAndUnzipPackage does once
    // the bytes have come).
    engine::Routine unpackPackage(std::shared_ptr<const std::vector<std::uint8_t>> archive, std::string path,
                                  FlagResult a_result);

    // --- files ---
    // Removes a folder and everything in it, read-only files too.
    void deleteFolder(const std::string& target_dir);
    // Shows a PNG or JPEG file on a UI image (the whole picture, pivot at the centre); a missing
    // or undecodable file leaves the image as it was.
    void setImageSprite(engine::Image* image, const std::string& path);
    // A sprite of a whole PNG or JPEG file, pivot at the centre; none when the path is empty, the
    // file is missing or it does not decode.
    static engine::SpritePtr loadSpriteFromFile(const std::string& path);

    enum class AudioType { UNKNOWN, OGGVORBIS, MPEG, WAV };
    using ClipResult = std::function<void(engine::AudioClipPtr)>;
    // Off Android an Ogg Vorbis file is decoded at once (a_result runs before the routine first
    // waits; none when it does not decode). Otherwise the file is taken through a local request:
    // a request that fails (no such file) logs its error and calls nobody back.
    engine::Routine loadAudioClip(std::string path, AudioType type, ClipResult a_result);

    // --- node types and the win screen ---
    // The scene that plays a node type; "Unit Menu" (setting game_Not_Ready) for a type that has
    // none.
    std::string getGameSceneNumber(int game_type);
    // Every scene the node types open, "Unit Menu" included, once each.
    static std::vector<std::string> gameSceneNames();
    // Sets game_win and tells the scene's win screen ("Canvas - WinScreen") to show; a scene
    // without one only gets a log line.
    void gameWin();
    void clearDataContainer() { dContainer.clear(); }
    void setCurrentGameObject(Json obj) { current_game_object = std::move(obj); }
    const Json& getCurrentGameObject() const { return current_game_object; }
    void setCurrentInteractiveVideoLink(std::string url) { interactiveVideoLink = std::move(url); }
    const std::string& getCurrentInteractiveVideoLink() const { return interactiveVideoLink; }

    void awake() override;

    // --- what scenes hand to one another (JSON fields are null while they hold none) ---
    // One preloaded word of the next activity.
    struct dataContainer {
        std::string word;
        engine::SpritePtr sprite;    // none without a picture
        engine::AudioClipPtr sound;  // none without a sound
    };

    Json current_game_object;               // the chosen node record
    std::vector<dataContainer> dContainer;  // the words the pre-loading scene loaded
    Json config_file_obj;                   // the last lesson configuration read
    int cfg_lesson_id = 0;                  // the lesson readConfigFile was last given
    std::string last_scene;                 // where the e-reader goes back to ("" for none)
    int selected_class_id = 0;
    std::string selected_class_name;
    Json worksheet_student_list;
    bool game_Not_Ready = false;  // the chosen node type has no scene; the unit menu says so
    bool file_Not_Ready = false;  // an activity's files could not be loaded; the unit menu says so
    bool game_win = false;
    std::string interactiveVideoLink;
    Json all_Level_Obj;
    Json selected_Level_Obj;
    Json all_Unit_In_Current_Level_Obj;
    Json selected_Unit_Obj;
    Json all_Activities_In_Current_Unit_Obj;
    float unit_Menu_Pos_X = 0.0f;
    float sub_Menu_Pos_X = 0.0f;
    int unit_Number = 0;
    Json eReader_List_Res;
    int current_Free_Story_Book_Page_Count = 0;
    glm::vec2 last_eReader_position{0.0f, 0.0f};
    Json current_Selected_Lesson;
    glm::vec2 last_viewLesson_position{0.0f, 0.0f};
    bool eWorksheet_Require_Update = false;
    std::string webview_url;
    int webview_type = ConfigService::WEBVIEW_TYPE::DEFAULT;
    // The last state of a version check: "Update required", "Download Completed", "Download Failed".
    std::string debugText;
    std::string arcadeBackButtonMenu;
    int language = ConfigService::LANGUAGE::EN;
    static inline std::string eReaderDir;  // one for the whole class
};
