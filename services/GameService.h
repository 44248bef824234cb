#pragma once
// The app's game-side service: the visitors' server actions and the client version check, the
// local content store (paths, versioned packages, the lesson configuration), and the state that
// scenes hand to one another. One object for the whole run: `GameService::Instance()`.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Routine.h"
#include "engine/io/Json.h"
#include "engine/platform/AppInfo.h"
#include "services/Singleton.h"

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
};
