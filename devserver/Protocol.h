#pragma once
// The web service's protocol over the database and the content catalog: the server scripts'
// operations, package and upload addresses, and the few admin operations that tests use.
// Transport-free (the HTTP layer is DevServer), so every operation can be reached directly.
// All public operations are safe to call from several threads at once.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "devserver/Catalog.h"
#include "devserver/Database.h"
#include "devserver/Members.h"
#include "devserver/Packages.h"

namespace devserver {

// Result codes, as the app tests them: the three success codes the app compares as text go out
// as text, the others as numbers.
namespace codes {
inline const char* const OK = "20000";
inline const char* const LESSON_ASSIGNED = "20100";
inline const char* const NO_PORTRAIT = "20073";
inline const char* const INACTIVE = "2009";
constexpr int UPLOAD_STEP_DONE = 20072;
constexpr int BAD_REQUEST = 40001;
constexpr int UNKNOWN_ACTION = 40002;
constexpr int NOT_ALLOWED = 40003;
constexpr int NOT_FOUND = 40004;
constexpr int WRONG_PASSWORD = 40005;
constexpr int WRONG_CODE = 40006;
constexpr int INVALID_TOKEN = 40007;
constexpr int EXPIRED_TOKEN = 40009;
constexpr int TOO_LARGE = 40013;
constexpr int ACCESS_LIMIT = 40259;
constexpr int SERVER_ERROR = 50000;
}  // namespace codes

struct ProtocolOptions {
    std::string dataDir;
    std::string contentDir;
    std::int64_t tokenTtlSeconds = 24 * 3600;
    std::int64_t uploadLimitBytes = 8 * 1024 * 1024;
    // Seconds since the epoch; tests pass a clock they move by hand.
    std::function<std::int64_t()> clock;
};

struct Reply {
    int status = 200;
    Json body;
};

// An error envelope: {"code": code, "data": {"en": ..., "cn": ...}}.
Json failure(int code, const std::string& en);

class Protocol {
public:
    bool open(const ProtocolOptions& options);
    // "http://127.0.0.1:PORT": the start of every address handed out.
    void setBaseUrl(const std::string& url);
    std::string baseUrl() const;

    // One POST to a server script ("login.php", ...). The body is any JSON value; a body that is not
    // an object is answered with an error envelope.
    Reply handle(const std::string& script, const Json& body);
    static bool isScript(const std::string& script);

    // Static files: the path on disk to send for a request path below "/files/", or none.
    std::optional<std::string> staticFile(const std::string& kind, const std::string& name);
    // PUT of an uploaded worksheet page to an address handed out by the upload entry.
    Reply acceptUpload(const std::string& token, const std::string& contentType, const std::string& bytes);

    // Admin operations.
    std::optional<int> bumpVersion(std::int64_t packageId);
    void setAppVersion(const std::string& version, bool requireUpdate);
    int expireSessions(const std::string& account);  // how many were live

    // For tests and tools.
    const Catalog& catalog() const { return catalog_; }
    int version(std::int64_t packageId);
    std::string packagePath(std::int64_t packageId);
    std::string packageUrl(std::int64_t packageId);
    std::int64_t now() const;

private:
    struct User {
        std::int64_t id = 0;
        std::string account;
        std::string name;
        int type = 0;
        std::int64_t countryId = 0;
        std::int64_t studentId = 0;
        bool active = true;
        int accessLimit = 0;
    };

    bool createSchema();
    bool seed();
    bool preparePackages();
    std::string timeText(std::int64_t seconds) const;

    // login.php and version.php
    Reply login(const Json& body);
    Reply passwordLogin(Members& m, const Json& body);
    Reply codeLogin(Members& m, const Json& body);
    Reply sendCode(Members& m);
    Reply startSession(const User& user, bool resetLimit);
    Reply versionCheck(Members& m);

    // e_lumora_app.php
    Reply anonymous(Members& m, const Json& body);

    // the role scripts
    Reply role(const std::string& script, const Json& body);
    Reply roleContent(const std::string& action, const User& user, Members& m);
    Reply worksheetAction(const std::string& action, const User& user, Members& m);

    // shared pieces
    std::optional<User> userBy(const char* column, const std::string& value);
    std::optional<User> userById(std::int64_t id);
    Json nodeRecord(const Node& n);
    Json chained(const std::vector<std::int64_t>& ids);
    Json levelUnits(std::int64_t levelId, bool freeOnly, bool& found);
    Json unitActivities(std::int64_t unitId, bool freeOnly, bool& found);
    Json freeStorybooks();
    Json videoInfo(const Node& n);
    Json schoolLessons(const User& user, std::optional<std::int64_t> classId, bool& allowed);
    Json schoolNodeRecord(const Node& n, const User& user);
    Json submissions(std::int64_t nodeAssignId, std::int64_t worksheetId);
    Json resourceList(const Node& n);
    std::optional<std::int64_t> nodeAssignFor(std::int64_t studentId, std::int64_t lessonId);
    bool staffOwnsClass(const User& user, std::int64_t classId) const;
    std::string fileUrl(const std::string& fileName) const;

    ProtocolOptions options_;
    Catalog catalog_;
    Packages packages_{catalog_};
    Database db_;
    std::map<std::int64_t, int> versions_;
    std::string baseUrl_ = "http://127.0.0.1";
    mutable std::mutex mutex_;
};

}  // namespace devserver
