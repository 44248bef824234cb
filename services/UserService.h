#pragma once
// Who is logged in: the access token, user type, ids and names, kept for the run and across app
// starts (the token in the platform's secret store, the rest in the stored settings). Logs a user
// in by account and password or by phone number and SMS code, activates an account the service
// reports as inactive, logs out, and sends every action of the staff and parent scripts.
//
// Each login request and role action is a routine the caller starts (on its own scene component)
// and waits for. The request inside it runs as a routine of this service's object, so it finishes
// even when the caller's scene goes. The callback is called once before the routine ends, except
// when the transport drops the reply (after a token failure): then the action ends without a call.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Routine.h"
#include "engine/io/Json.h"
#include "engine/platform/SecretStore.h"
#include "services/Singleton.h"

class UserService : public Singleton<UserService> {
public:
    using Json = engine::Json;
    // A JSON object, array or value, or none on failure.
    using Result = std::function<void(const std::optional<Json>&)>;
    using FlagResult = std::function<void(bool)>;

    // Name of the token's entry in the secret store.
    static inline const std::string TOKEN_KEY = "access_token";

    // --- the user (read by the scenes at any time) ---
    std::string access_token;
    int user_type_id = 0;  // 0: nobody is logged in
    long long user_id = 0;
    long long country_id = 0;
    long long student_id = 0;  // parents only: their child
    std::string user_name;
    std::string student_name;  // parents only

    void awake() override;

    // Reads the seven fields from storage; true when a user is logged in.
    bool loadUserData();
    // Copies the user of a login reply into the fields and into storage.
    void saveUserData(const Json& res);
    // Empties the fields (not the storage).
    void clearData();
    // Marks the user agreement as accepted.
    void resetPlayerPrefAfterClear();
    // The role script of the user type; "" for students and when nobody is logged in.
    std::string getAPIURL() const;
    static std::string Md5Sum(const std::string& strToEncrypt);
    // The reply's "data" holds an "access_token".
    static bool isLoginSuccess(const Json& res);
    // Writes the user (not the token) to the log.
    void showInfo() const;

    // --- login ("login.php") ---
    // a_result gets the reply unchanged (success is told by isLoginSuccess, failures by "code" and
    // "data"), or none when the account needed activation and the activation failed; the user is
    // saved in that case too.
    engine::Routine login(std::string account, std::string password, bool is_reset_limit, Result a_result);
    engine::Routine loginByOTP(std::string phone_number, std::string otp, bool is_reset_limit, Result a_result);
    // a_result gets none when the code was sent, else an object of message texts by language.
    engine::Routine sendLoginOTPSMS(std::string phone_number, Result a_result);

    // Activates the account of the current token; a_result gets the reply's "code" on success.
    engine::Routine ActivateAccount(Result a_result);
    // Logs out on the device at once; the request to the service is sent but never waited for.
    void logout();

    // --- role actions (the staff or parent script, with the current token) ---
    // The lesson list in menu order, an empty array for no lessons, none on failure.
    engine::Routine getSchoolLessonsList(Result a_result, int class_id);
    engine::Routine getSchoolLessonsNode(long long node_id, Result a_result);
    engine::Routine getEReaderList(Result a_result);
    engine::Routine getComponentNodeDetails(long long node_id, Result a_result);
    engine::Routine getClassList(Result a_result);
    engine::Routine getWorksheetStudentList(long long class_id, long long node_id, long long worksheet_node_id,
                                            Result a_result);
    engine::Routine assignLesson(long long node_id, long long class_id, FlagResult a_result);
    engine::Routine getVideoInfo(long long game_id, Result a_result);
    engine::Routine getUnits(long long level_id, Result a_result);
    engine::Routine getActivities(long long node_id, Result a_result);
    engine::Routine getSectionList(Result a_result);
    engine::Routine setNodeScore(long long node_id, long long score, FlagResult a_result);
    // Staff only: for anyone else it posts nothing and never calls back.
    engine::Routine getPortraitEntry(long long user_id, long long user_type_id, Result a_result, long long file_id);
    // Posts "get_e_reader_list" and only logs the ordered result; url is not used.
    engine::Routine downloadPackage(std::string url);

    // The store the token is kept in: made on first use (makeSecretStore); tests put a
    // MemorySecretStore in before.
    void useSecretStore(std::shared_ptr<engine::SecretStore> store);
    engine::SecretStore& secretStore();

private:
    using Reply = std::shared_ptr<std::optional<Json>>;
    using Pick = std::function<std::optional<Json>(const Json& reply)>;

    // Posts on this object and waits; *reply stays empty when the transport dropped the reply.
    engine::Routine send(Json body, std::string url, Reply reply);
    // A login request: post, save the user, activate when the service asks for it.
    engine::Routine runLogin(Json body, Result a_result);
    // {"action", "access_token", members...} to the role script; a_result gets pick(reply).
    engine::Routine runRoleAction(std::string action, Json members, Pick pick, Result a_result);
    Json roleRequest(const std::string& action) const;

    std::shared_ptr<engine::SecretStore> secrets_;
};
