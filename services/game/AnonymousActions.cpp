// The visitors' server actions ("e_lumora_app.php", no access token) and the start-up version check.
#include "engine/core/Log.h"
#include "engine/io/Md5.h"
#include "services/ConfigService.h"
#include "services/GameService.h"
#include "services/HttpService.h"

namespace {

using engine::Json;

enum class Kind { Object, Array };

constexpr const char* kAnonymousScript = "e_lumora_app.php";
constexpr const char* kVersionScript = "version.php";

// The reply's "data" when it is of the wanted kind and, for objects, holds the named member.
std::optional<Json> takeData(const Json& reply, Kind kind, const char* requiredMember) {
    const Json* data = engine::jsonMember(reply, "data");
    if (!data) return std::nullopt;
    if (kind == Kind::Array) {
        if (!data->is_array()) return std::nullopt;
        return *data;
    }
    if (!data->is_object()) return std::nullopt;
    if (requiredMember && !engine::jsonMember(*data, requiredMember)) return std::nullopt;
    return *data;
}

// Posts one request and hands the callback the checked "data" (or none). Nothing of the service
// object is touched after the wait: the routine belongs to the caller's component.
engine::Routine postAndTake(Json body, std::string script, Kind kind, const char* requiredMember,
                            GameService::JsonResult a_result) {
    auto* http = HttpService::Instance();
    if (!http) {
        if (a_result) a_result(std::nullopt);
        co_return;
    }
    std::optional<Json> reply;
    std::string url = GameService::scriptUrl(script);
    auto keep = [&reply](const Json& r) { reply = r; };
    co_await http->post(std::move(body), url, keep);
    // No reply at all: the transport dropped it after a token failure; the caller's scene is
    // being replaced, so nobody is called back.
    if (!reply) co_return;
    std::optional<Json> result = takeData(*reply, kind, requiredMember);
    if (a_result) a_result(std::move(result));
}

Json actionBody(const char* action) {
    Json body = Json::object();
    body["action"] = action;
    return body;
}

}  // namespace

std::string GameService::scriptUrl(const std::string& script) { return ConfigService::MAIN_URL() + script; }

std::string GameService::Md5Sum(const std::string& strToEncrypt) { return engine::md5Hex(strToEncrypt); }

std::optional<int> GameService::versionPlatformType(engine::PlatformKind kind) {
    switch (kind) {
        case engine::PlatformKind::Android:
        case engine::PlatformKind::EditorWindows:
        // Desktop builds are checked as the editor on Windows is: without a platform type the
        // start-up scene would never get past its version check.
        case engine::PlatformKind::DesktopLinux:
            return ConfigService::VER_PLATFORM_TYPE_ANDROID;
        case engine::PlatformKind::IOS:
        case engine::PlatformKind::EditorMacOS:
            return ConfigService::VER_PLATFORM_TYPE_IOS;
    }
    return std::nullopt;
}

engine::Routine GameService::StartClientVersionCheck(JsonResult a_result) {
    auto platform = versionPlatformType(engine::platformKind());
    if (!platform) co_return;
    Json body = Json::object();
    body["app_type"] = ConfigService::VER_APP_TYPE_ELUMORA_APP;
    body["platform_type"] = *platform;
    body["app_version"] = engine::appInfo().version;
    std::string script = kVersionScript;
    // An empty object holds no "app_version", so it gives none like any other lack.
    co_await postAndTake(std::move(body), script, Kind::Object, "app_version", std::move(a_result));
}

engine::Routine GameService::getGlobalPackageInfo(JsonResult a_result) {
    return postAndTake(actionBody("get_global_pack_info"), kAnonymousScript, Kind::Object, "url", std::move(a_result));
}

engine::Routine GameService::getLevels(JsonResult a_result) {
    return postAndTake(actionBody("get_levels"), kAnonymousScript, Kind::Array, nullptr, std::move(a_result));
}

engine::Routine GameService::getFreeUnits(int level_id, JsonResult a_result) {
    Json body = actionBody("get_free_units");
    body["level_id"] = level_id;
    return postAndTake(std::move(body), kAnonymousScript, Kind::Array, nullptr, std::move(a_result));
}

engine::Routine GameService::getFreeActivities(int node_id, JsonResult a_result) {
    Json body = actionBody("get_free_activities");
    body["id"] = node_id;
    return postAndTake(std::move(body), kAnonymousScript, Kind::Array, nullptr, std::move(a_result));
}

engine::Routine GameService::getFreeEBookList(JsonResult a_result) {
    // The list's "list1" is put in reading order before the caller sees it.
    JsonResult ordered = [a_result = std::move(a_result)](std::optional<Json> data) {
        if (data) {
            if (Json* list1 = engine::jsonMember(*data, "list1"); list1 && list1->is_array())
                *list1 = HttpService::processeReaderNodeArray(*list1);
        }
        if (a_result) a_result(std::move(data));
    };
    return postAndTake(actionBody("get_e_reader_list"), kAnonymousScript, Kind::Object, "url", std::move(ordered));
}

engine::Routine GameService::getFreeVideoInfo(int node_id, JsonResult a_result) {
    Json body = actionBody("get_free_video_info");
    body["id"] = node_id;
    return postAndTake(std::move(body), kAnonymousScript, Kind::Object, "node_id", std::move(a_result));
}

engine::Routine GameService::getCountryAndCityList(JsonResult a_result) {
    return postAndTake(actionBody("get_country_and_city_list"), kAnonymousScript, Kind::Array, nullptr,
                       std::move(a_result));
}

engine::Routine GameService::getSchoolListByCity(int city_id, JsonResult a_result) {
    Json body = actionBody("get_school_list_by_city");
    body["id"] = city_id;
    return postAndTake(std::move(body), kAnonymousScript, Kind::Array, nullptr, std::move(a_result));
}

engine::Routine GameService::createGuestAccount(JsonResult a_result) {
    return postAndTake(actionBody("create_guest"), kAnonymousScript, Kind::Array, nullptr, std::move(a_result));
}

engine::Routine GameService::dailyLogin(int id, std::string password, JsonResult a_result) {
    Json body = actionBody("daily_login");
    body["id"] = id;
    body["password"] = Md5Sum(password);
    return postAndTake(std::move(body), kAnonymousScript, Kind::Array, nullptr, std::move(a_result));
}
