/*
 * Keeps the logged-in user in fields backed by two stores, and turns the service's replies into
 * results for callers. A role action joins the current token with its own members, posts them
 * through send, and lets a pick function decide what the callback gets. Logins share send but
 * store the user before they answer. The token goes into the body and the user type selects the
 * script, so saveUserData or loadUserData has to fill both before a role action starts. Waiting
 * routines share the reply through a shared optional, which tells an answer from a dropped
 * request.
 */
#include "services/UserService.h"

#include "engine/core/Log.h"
#include "engine/io/Md5.h"
#include "engine/io/Settings.h"
#include "services/ConfigService.h"
#include "services/HttpService.h"
#include "services/LocalizationService.h"

namespace {
using engine::Json;

// Stored-settings keys of the user fields (the token has its own store).
const std::string KEY_USER_TYPE = "user_type_id";
const std::string KEY_USER_ID = "user_id";
const std::string KEY_COUNTRY = "country_id";
const std::string KEY_STUDENT_ID = "student_id";
const std::string KEY_USER_NAME = "user_name";
const std::string KEY_STUDENT_NAME = "student_name";
const std::string KEY_USER_AGREEMENT = "User_Agreement_Status";

// Kept as text because codeText turns numeric codes into text before they are compared.
const std::string CODE_NO_PORTRAIT = "20073";

// The script name is joined on directly, so MAIN_URL has to bring its own closing slash.
std::string loginUrl() { return ConfigService::MAIN_URL() + "login.php"; }

const Json* member(const Json& object, std::string_view key) { return engine::jsonMember(object, key); }

// The text of the reply's "code" ("" without one): codes come as numbers or texts of digits.
std::string codeText(const Json& reply) {
    const Json* code = member(reply, "code");
    return code ? engine::jsonText(*code).value_or("") : std::string();
}

std::string textOf(const Json& object, std::string_view key) {
    const Json* v = member(object, key);
    return v ? engine::jsonText(*v).value_or("") : std::string();
}

// A missing or unreadable member gives 0, which for user_type_id means that nobody is logged in.
long long intOf(const Json& object, std::string_view key) {
    const Json* v = member(object, key);
    return v ? engine::jsonInt(*v).value_or(0) : 0;
}

// "data" as a truth value: a boolean, a non-zero number, or the text "true".
bool truthOf(const Json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() != 0.0;
    // Only the exact text "true" counts: the text "1" is false although the number 1 is true.
    // Null, arrays and objects fall through to false.
    if (value.is_string()) return value.get_ref<const std::string&>() == "true";
    return false;
}

std::optional<Json> dataIfArray(const Json& reply) {
    const Json* data = member(reply, "data");
    // Hands back a copy, so the list does not depend on the reply staying alive. An empty array
    // counts as an answer, not as none.
    if (data && data->is_array()) return *data;
    return std::nullopt;
}

std::optional<Json> dataIfObjectWith(const Json& reply, std::string_view key) {
    const Json* data = member(reply, "data");
    // Only the key's presence is checked, not what it holds; getComponentNodeDetails tests the
    // type of its member itself.
    if (data && data->is_object() && data->contains(key)) return *data;
    return std::nullopt;
}

// An object with at least one text member: the service's message texts by language.
bool isMessageTexts(const Json& value) {
    // One text member is enough: {"en": "Try later", "n": 5} passes, while {}, {"n": 5} and a
    // plain array do not.
    if (!value.is_object()) return false;
    for (const auto& [k, v] : value.items())
        if (v.is_string()) return true;
    return false;
}

Json unknownErrorTexts() {
    Json texts = Json::object();
    // English is set first, so there is a text even without a LocalizationService; if its key is
    // "en" too, the same entry is just written again.
    texts["en"] = "Unknown error";
    // Under the locale the login scene reads too, when that is another one.
    if (auto* loc = LocalizationService::Instance()) texts[loc->getLanguageKey()] = "Unknown error";
    return texts;
}
}  // namespace

void UserService::awake() {
    // The transport tells a late token failure of an old session from one of the current user.
    engine::Ref<UserService> self = ref<UserService>();
    // The token is read at each call, not captured, so the transport sees a login or logout at
    // once. The reference is tested because the source may be asked after this service is gone.
    HttpService::setCurrentTokenSource([self] { return self ? self->access_token : std::string(); });
}

// Swapping stores does not move a token across, so this belongs before the first load or save.
// After a null store, the next secretStore call makes the platform's own.
void UserService::useSecretStore(std::shared_ptr<engine::SecretStore> store) { secrets_ = std::move(store); }

engine::SecretStore& UserService::secretStore() {
    if (!secrets_) secrets_ = engine::makeSecretStore();
    return *secrets_;
}

// --- the user ---

bool UserService::loadUserData() {
    access_token = secretStore().get(TOKEN_KEY).value_or("");
    user_type_id = static_cast<int>(engine::Settings::getInt(KEY_USER_TYPE, 0));
    user_id = engine::Settings::getInt(KEY_USER_ID, 0);
    country_id = engine::Settings::getInt(KEY_COUNTRY, 0);
    student_id = engine::Settings::getInt(KEY_STUDENT_ID, 0);
    user_name = engine::Settings::getString(KEY_USER_NAME, "");
    student_name = engine::Settings::getString(KEY_STUDENT_NAME, "");
    // A missing type was read as 0 above, so a first start reports that nobody is logged in.
    return user_type_id != 0;
}

void UserService::saveUserData(const Json& res) {
    const Json* found = member(res, "data");
    // Without an object here, the reads below give empty texts and zeros, and these overwrite the
    // stored user as well. Callers check isLoginSuccess first.
    const Json data = found && found->is_object() ? *found : Json::object();

    access_token = textOf(data, "access_token");
    // A failure is only logged: the field keeps the new token for this run, but the next start
    // reads whatever the store holds.
    if (!secretStore().set(TOKEN_KEY, access_token))
        engine::error("Could not keep the access token in the secret store");
    user_type_id = static_cast<int>(intOf(data, "user_type_id"));
    engine::Settings::setInt(KEY_USER_TYPE, user_type_id);
    country_id = intOf(data, "country_id");
    engine::Settings::setInt(KEY_COUNTRY, country_id);
    user_name = textOf(data, "name");
    engine::Settings::setString(KEY_USER_NAME, user_name);
    user_id = intOf(data, "id");
    engine::Settings::setInt(KEY_USER_ID, user_id);
    // Only a parent account is tied to a student; other types keep what they had.
    if (user_type_id == ConfigService::UT_PARENT) {
        student_id = intOf(data, "student_id");
        engine::Settings::setInt(KEY_STUDENT_ID, student_id);
        student_name = textOf(data, "student_name");
        engine::Settings::setString(KEY_STUDENT_NAME, student_name);
    }
}

void UserService::clearData() {
    access_token.clear();
    user_type_id = 0;
    user_id = 0;
    country_id = 0;
    student_id = 0;
    user_name.clear();
    student_name.clear();
    engine::log("Data Cleared");
}

void UserService::resetPlayerPrefAfterClear() { engine::Settings::setString(KEY_USER_AGREEMENT, "true"); }

std::string UserService::getAPIURL() const {
    if (user_type_id == ConfigService::UT_STAFF) return ConfigService::MAIN_URL() + "e_lumora_app_staff.php";
    if (user_type_id == ConfigService::UT_PARENT) return ConfigService::MAIN_URL() + "e_lumora_app_parent.php";
    return "";
}

std::string UserService::Md5Sum(const std::string& strToEncrypt) { return engine::md5Hex(strToEncrypt); }

// An inactive account passes too when its reply carries a token; runLogin then looks at "status"
// to see whether activation is needed.
bool UserService::isLoginSuccess(const Json& res) {
    const Json* data = member(res, "data");
    return data && data->is_object() && data->contains("access_token");
}

void UserService::showInfo() const {
    engine::log("Type: " + std::to_string(user_type_id));
    engine::log("ID: " + std::to_string(user_id));
    engine::log("Country: " + std::to_string(country_id));
    engine::log("Name: " + user_name);
}

// --- requests ---

engine::Routine UserService::send(Json body, std::string url, Reply reply) {
    HttpService* http = HttpService::Instance();
    if (!http) {
        // The app is shutting down: no transport is left to ask.
        *reply = HttpService::failureReply();
        // The caller gets a failure reply rather than an empty one, so its callback is still
        // called.
        co_return;
    }
    // The lambda shares ownership of the reply slot, so an answer that comes after the waiting
    // routine was stopped still has somewhere to go.
    HttpService::Result onReply = [reply](const Json& r) { *reply = r; };
    engine::Routine post = http->post(std::move(body), std::move(url), std::move(onReply));
    engine::Coroutine running = startCoroutine(std::move(post), "post");
    co_await engine::waitFor(running);
}

Json UserService::roleRequest(const std::string& action) const {
    Json body = Json::object();
    body["action"] = action;
    // The token is copied in now, so a logout while the request is under way does not change what
    // is sent.
    body["access_token"] = access_token;
    return body;
}

engine::Routine UserService::runLogin(Json body, Result a_result) {
    Reply reply = std::make_shared<std::optional<Json>>();
    std::string url = loginUrl();
    co_await send(std::move(body), std::move(url), reply);
    if (!*reply) co_return;
    const Json res = **reply;

    if (isLoginSuccess(res)) {
        // This has to come before the activation, because ActivateAccount takes its token and
        // script address from the fields filled here.
        saveUserData(res);
        const Json& data = res["data"];
        // Compared as text, so the status matches whether it comes as a number or as digits in a
        // string.
        if (textOf(data, "status") == ConfigService::HTTP_CODE_INACTIVE) {
            // Two levels keep two cases apart: an empty outer optional means the callback never
            // ran, while an outer one holding none means the service answered and the activation
            // failed.
            auto activated = std::make_shared<std::optional<std::optional<Json>>>();
            Result onActivated = [activated](const std::optional<Json>& r) { *activated = r; };
            co_await ActivateAccount(std::move(onActivated));
            if (!*activated) co_return;  // dropped by the transport
            // The user saved above stays saved either way.
            std::optional<Json> result;
            // After a successful activation the caller gets the login reply, not the activation's
            // code, so both login paths hand over the same kind of result.
            if (**activated) result = res;
            if (a_result) a_result(result);
            co_return;
        }
    }
    // Refused logins arrive here as well, with nothing saved, and the caller reads the reason from
    // the reply.
    std::optional<Json> result = res;
    if (a_result) a_result(result);
}

engine::Routine UserService::login(std::string account, std::string password, bool is_reset_limit, Result a_result) {
    Json body = Json::object();
    body["account"] = account;
    body["password"] = Md5Sum(password);
    body["key"] = "e_lumora_login";
    // Writing through body["data"] creates the nested object, giving {"data": {"is_reset_limit":
    // true}}. Without the flag, no "data" member is sent.
    if (is_reset_limit) body["data"]["is_reset_limit"] = true;
    co_await runLogin(std::move(body), std::move(a_result));
}

engine::Routine UserService::loginByOTP(std::string phone_number, std::string otp, bool is_reset_limit,
                                        Result a_result) {
    Json body = Json::object();
    body["phone_number"] = phone_number;
    body["code"] = otp;
    // Here "key" names the OTP request, and the text that login sends as "key" moves to
    // "login_type". The "code" above is the one from the SMS, not a reply code.
    body["key"] = "login_by_otp";
    body["login_type"] = "e_lumora_login";
    if (is_reset_limit) body["data"]["is_reset_limit"] = true;
    co_await runLogin(std::move(body), std::move(a_result));
}

engine::Routine UserService::sendLoginOTPSMS(std::string phone_number, Result a_result) {
    Json body = Json::object();
    body["key"] = "send_login_otp_sms";
    body["phone_number"] = phone_number;
    Reply reply = std::make_shared<std::optional<Json>>();
    std::string url = loginUrl();
    co_await send(std::move(body), std::move(url), reply);
    if (!*reply) co_return;
    const Json res = **reply;
    engine::log(engine::jsonDump(res));

    // None means success here, the reverse of the other results, so each failing branch has to put
    // texts in.
    std::optional<Json> result;
    const Json* data = member(res, "data");
    std::optional<std::string> dataText = data ? engine::jsonText(*data) : std::nullopt;
    // This request reports success in "data", while ActivateAccount looks for the same value in
    // "code".
    if (dataText && *dataText == ConfigService::HTTP_CODE_FB_OK) {
        // Sent: none.
    } else if (data && isMessageTexts(*data)) {
        result = *data;
    } else {
        // No answer that says "sent" is taken for one.
        result = unknownErrorTexts();
    }
    if (a_result) a_result(result);
}

engine::Routine UserService::ActivateAccount(Result a_result) {
    Pick pick = [](const Json& r) -> std::optional<Json> {
        // The code is handed on as it came, number or text; only the comparison uses its text
        // form.
        if (codeText(r) == ConfigService::HTTP_CODE_FB_OK) return r.at("code");
        return std::nullopt;
    };
    std::string action = "active_account";
    co_await runRoleAction(std::move(action), Json::object(), std::move(pick), std::move(a_result));
}

void UserService::logout() {
    // Both taken before anything is cleared; the reply is not waited for.
    Json body = roleRequest("logout");
    std::string url = getAPIURL();
    Reply ignored = std::make_shared<std::optional<Json>>();
    startCoroutine(send(std::move(body), std::move(url), ignored), "logout");

    clearData();
    // This wipes all stored settings, not just the user's keys. The token needs its own removal
    // because it is kept in the secret store.
    engine::Settings::deleteAll();
    if (!secretStore().remove(TOKEN_KEY)) engine::error("Could not remove the access token from the secret store");
    // Has to follow deleteAll, which would otherwise wipe the mark and leave the agreement
    // unaccepted after a logout.
    resetPlayerPrefAfterClear();
}

// --- role actions ---

engine::Routine UserService::runRoleAction(std::string action, Json members, Pick pick, Result a_result) {
    Json body = roleRequest(action);
    // Members are laid over the base request, so one named "action" or "access_token" would
    // replace the value set above. An empty object adds nothing.
    if (members.is_object())
        for (auto& [k, v] : members.items()) body[k] = v;
    Reply reply = std::make_shared<std::optional<Json>>();
    std::string url = getAPIURL();
    co_await send(std::move(body), std::move(url), reply);
    if (!*reply) co_return;
    // A none from pick is still passed on, so the caller hears of a failure. Only a dropped reply,
    // caught above, ends the action without a call.
    std::optional<Json> result = pick(**reply);
    if (a_result) a_result(result);
}

engine::Routine UserService::getSchoolLessonsList(Result a_result, int class_id) {
    Json members = Json::object();
    // Zero or a negative id leaves the member out, so the request names no class.
    if (class_id > 0) members["class_id"] = class_id;
    // Taken before the request goes out: a logout during the wait sets the type to 0, which would
    // otherwise change the order of the list.
    bool byTime = user_type_id == ConfigService::UT_PARENT;
    Pick pick = [byTime](const Json& res) -> std::optional<Json> {
        engine::log(engine::jsonDump(res));
        const Json* data = member(res, "data");
        const std::string code = codeText(res);
        // Tested before the data, so a failed connection is never taken for an empty lesson list.
        if (code == ConfigService::ERR_CODE_FAILED_TO_CONNECT) return std::nullopt;  // no connection
        if (data && data->is_array()) {
            engine::log("return JArray");
            // An empty list is "no lessons", not a failure.
            if (data->empty()) return Json::array();
            return HttpService::processNodeTreeArray(*data, byTime);
        }
        // A refusal with its messages is a failure, not an empty list.
        if (!code.empty() && code != ConfigService::HTTP_CODE_FB_OK) return std::nullopt;
        // Reached when "data" is no array and the code is the OK one or absent: this counts as no
        // lessons. Any other code has already given none above.
        return Json::array();
    };
    std::string action = "get_school_lessons_list";
    co_await runRoleAction(std::move(action), std::move(members), std::move(pick), std::move(a_result));
}

engine::Routine UserService::getSchoolLessonsNode(long long node_id, Result a_result) {
    Json members = Json::object();
    members["id"] = node_id;
    // "data" has to be an object with an "id"; an array or an error text there gives none.
    Pick pick = [](const Json& r) { return dataIfObjectWith(r, "id"); };
    std::string action = "get_school_lesson_node";
    co_await runRoleAction(std::move(action), std::move(members), std::move(pick), std::move(a_result));
}

engine::Routine UserService::getEReaderList(Result a_result) {
    Pick pick = [](const Json& r) -> std::optional<Json> {
        auto list = dataIfArray(r);
        // Stricter than getSchoolLessonsList: without an array the result is none even when the
        // code is the OK one. An empty array still goes on to processeReaderNodeArray.
        if (!list) return std::nullopt;
        return HttpService::processeReaderNodeArray(*list);
    };
    std::string action = "get_e_reader_list";
    Json members = Json::object();
    co_await runRoleAction(std::move(action), std::move(members), std::move(pick), std::move(a_result));
}

engine::Routine UserService::getComponentNodeDetails(long long node_id, Result a_result) {
    Json members = Json::object();
    members["id"] = node_id;
    Pick pick = [](const Json& r) -> std::optional<Json> {
        auto details = dataIfObjectWith(r, "resource_list");
        // The key alone is not enough, since callers are to get a list they can walk. The whole
        // "data" object is returned, not just that list.
        if (details && (*details)["resource_list"].is_array()) return details;
        return std::nullopt;
    };
    std::string action = "get_component_node_details";
    co_await runRoleAction(std::move(action), std::move(members), std::move(pick), std::move(a_result));
}

engine::Routine UserService::getClassList(Result a_result) {
    std::string action = "get_all_class_list";
    Json members = Json::object();
    // The helper serves as the pick itself: the array goes out in the service's own order, and an
    // empty one is a valid answer. The worksheet, unit, activity and section lists work the same
    // way.
    Pick pick = dataIfArray;
    co_await runRoleAction(std::move(action), std::move(members), std::move(pick), std::move(a_result));
}

engine::Routine UserService::getWorksheetStudentList(long long class_id, long long node_id, long long worksheet_node_id,
                                                     Result a_result) {
    Json members = Json::object();
    members["class_id"] = class_id;
    members["node_id"] = node_id;
    members["worksheet_node_id"] = worksheet_node_id;
    std::string action = "get_worksheet_student_list";
    Pick pick = dataIfArray;
    co_await runRoleAction(std::move(action), std::move(members), std::move(pick), std::move(a_result));
}

engine::Routine UserService::assignLesson(long long node_id, long long class_id, FlagResult a_result) {
    Json members = Json::object();
    members["node_id"] = node_id;
    members["class_id"] = class_id;
    Pick pick = [](const Json& r) -> std::optional<Json> {
        // Success has its own code here, so a reply with the general OK code gives false. The pick
        // answers a boolean for every reply, never none.
        return Json(codeText(r) == ConfigService::HTTP_CODE_FB_WORKSHEET_ASSIGNED);
    };
    // Turns the flag callback into the form runRoleAction expects. The type is tested before get,
    // and none would count as false.
    Result onResult = [a_result](const std::optional<Json>& r) {
        if (a_result) a_result(r && r->is_boolean() && r->get<bool>());
    };
    std::string action = "assign_lesson";
    co_await runRoleAction(std::move(action), std::move(members), std::move(pick), std::move(onResult));
}

engine::Routine UserService::getVideoInfo(long long game_id, Result a_result) {
    Json members = Json::object();
    members["id"] = game_id;
    // The request sends the game as "id", but the answer is recognised by its "node_id".
    Pick pick = [](const Json& r) { return dataIfObjectWith(r, "node_id"); };
    std::string action = "get_video_info";
    co_await runRoleAction(std::move(action), std::move(members), std::move(pick), std::move(a_result));
}

engine::Routine UserService::getUnits(long long level_id, Result a_result) {
    Json members = Json::object();
    members["level_id"] = level_id;
    std::string action = "get_units";
    Pick pick = dataIfArray;
    co_await runRoleAction(std::move(action), std::move(members), std::move(pick), std::move(a_result));
}

engine::Routine UserService::getActivities(long long node_id, Result a_result) {
    Json members = Json::object();
    // The node goes out as "id" here, while assignLesson and getWorksheetStudentList send theirs
    // as "node_id".
    members["id"] = node_id;
    std::string action = "get_activities";
    Pick pick = dataIfArray;
    co_await runRoleAction(std::move(action), std::move(members), std::move(pick), std::move(a_result));
}

engine::Routine UserService::getSectionList(Result a_result) {
    std::string action = "get_section_list";
    Json members = Json::object();
    Pick pick = dataIfArray;
    co_await runRoleAction(std::move(action), std::move(members), std::move(pick), std::move(a_result));
}

engine::Routine UserService::setNodeScore(long long node_id, long long score, FlagResult a_result) {
    Json members = Json::object();
    members["id"] = node_id;
    members["score"] = score;
    Pick pick = [](const Json& r) -> std::optional<Json> {
        const Json* data = member(r, "data");
        // The verdict comes from "data", not from "code": {"data": 1} and {"data": "true"} give
        // true, while {"data": 0} or no "data" gives false.
        return Json(data && truthOf(*data));
    };
    Result onResult = [a_result](const std::optional<Json>& r) {
        if (a_result) a_result(r && r->is_boolean() && r->get<bool>());
    };
    std::string action = "set_node_score";
    co_await runRoleAction(std::move(action), std::move(members), std::move(pick), std::move(onResult));
}

// The parameters hide the fields of the same names: they say whose portrait is wanted, while
// this->user_type_id is the type of the user who asks.
engine::Routine UserService::getPortraitEntry(long long user_id, long long user_type_id, Result a_result,
                                              long long file_id) {
    // Staff only; nobody else is answered at all.
    if (this->user_type_id != ConfigService::UT_STAFF) co_return;
    Json data = Json::object();
    data["user_id"] = user_id;
    data["user_type_id"] = user_type_id;
    data["remote_file_id"] = file_id;
    Json members = Json::object();
    // These values are nested under "data", unlike the other actions, which put theirs at the top
    // level beside the token.
    members["data"] = std::move(data);
    Pick pick = [](const Json& r) -> std::optional<Json> {
        if (const Json* d = member(r, "data")) return *d;
        // The whole reply is returned so that the caller can tell "no portrait" by its code from a
        // failure, which gives none.
        if (codeText(r) == CODE_NO_PORTRAIT) return r;
        return std::nullopt;
    };
    std::string action = "get_portrait_entry";
    co_await runRoleAction(std::move(action), std::move(members), std::move(pick), std::move(a_result));
}

engine::Routine UserService::downloadPackage(std::string url) {
    (void)url;
    // Goes to send directly rather than through runRoleAction, since there is no callback to serve
    // and the result is only logged.
    Json body = roleRequest("get_e_reader_list");
    Reply reply = std::make_shared<std::optional<Json>>();
    std::string address = getAPIURL();
    co_await send(std::move(body), std::move(address), reply);
    if (!*reply) co_return;
    // Points into the shared reply, which this routine keeps alive until it ends.
    const Json* data = member(**reply, "data");
    if (data && data->is_array()) {
        engine::log(engine::jsonDump(HttpService::processeReaderNodeArray(*data)));
    } else {
        // Without "data" a null value stands in, so the line below has something to print. Values
        // that jsonText cannot give as text are written as JSON.
        const Json shown = data ? *data : Json();
        engine::log(engine::jsonText(shown).value_or(engine::jsonDump(shown)));
    }
}
