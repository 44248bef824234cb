/*
 * Implements the service's operations on top of the content catalog, the package builder and an
 * SQLite database. open() has to succeed first: it loads the catalog, opens the database, fills it
 * and builds missing archives. After that handle() routes a script's JSON body to its handler,
 * while staticFile() and acceptUpload() deal with downloads and uploads. Requests share the
 * database and the version map under mutex_, which helpers such as seed() and versionCheck()
 * expect to be held already. Replies carry a code and data, and failure data holds the message in
 * two languages.
 */
#include "devserver/Protocol.h"

#include <chrono>
#include <ctime>
#include <regex>

#include "devserver/Crypto.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"

namespace devserver {

namespace {

// The service's messages in the two languages the app ships ("en" and the Chinese locale).
const std::map<std::string, std::string>& chinese() {
    // The key is the exact English text, so rewording a message where it is raised also means
    // changing its key here, or the translation is lost.
    static const std::map<std::string, std::string> table = {
        {"The request is not a JSON object.", "请求不是 JSON 对象。"},
        {"Unknown operation.", "未知的操作。"},
        {"Not allowed for this account.", "此账号不能进行这项操作。"},
        {"Not found.", "找不到。"},
        {"Incorrect account or password.", "账号或密码不正确。"},
        {"The code is not correct.", "验证码不正确。"},
        {"The code has expired. Please ask for a new one.", "验证码已过期，请重新获取。"},
        {"Please log in again.", "请重新登录。"},
        {"Your session has expired. Please log in again.", "登录已过期，请重新登录。"},
        {"This account is signed in on too many devices.", "此账号登录的设备太多。"},
        {"This phone number is not registered.", "此电话号码尚未注册。"},
        {"The request is too large.", "请求太大。"},
        {"Something went wrong on the server.", "服务器出错了。"},
    };
    return table;
}

}  // namespace

Json failure(int code, const std::string& en) {
    auto it = chinese().find(en);
    // A message without a table row, such as the ones Members builds around a member's name, goes
    // out in English under both keys.
    return Json{{"code", code}, {"data", Json{{"en", en}, {"cn", it != chinese().end() ? it->second : en}}}};
}

namespace {

Reply ok(Json data) { return {200, Json{{"code", codes::OK}, {"data", std::move(data)}}}; }
// Unless the caller passes a status, a failure travels with HTTP 200 and shows only in the
// envelope's code.
Reply fail(int code, const std::string& en, int status = 200) { return {status, failure(code, en)}; }

}  // namespace

bool Protocol::open(const ProtocolOptions& options) {
    options_ = options;
    // A caller can supply its own clock to control expiry; otherwise it is the system time. Either
    // way now() counts in seconds, and the lifetimes in this class are sums in that unit.
    if (!options_.clock)
        options_.clock = [] {
            return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        };
    if (!engine::files::makeFolders(engine::files::join(options_.dataDir, "packages")) ||
        !engine::files::makeFolders(engine::files::join(options_.dataDir, "uploads"))) {
        engine::error("devserver: cannot make the data folder " + options_.dataDir);
        return false;
    }
    if (!catalog_.load(options_.contentDir)) return false;
    if (!db_.open(engine::files::join(options_.dataDir, "devserver.sqlite3"))) return false;
    std::lock_guard lock(mutex_);
    // The order matters: seed() and preparePackages() need the tables that createSchema() makes,
    // and the chain stops at the first failure.
    return createSchema() && seed() && preparePackages();
}

void Protocol::setBaseUrl(const std::string& url) {
    std::lock_guard lock(mutex_);
    baseUrl_ = url;
}

std::string Protocol::baseUrl() const {
    std::lock_guard lock(mutex_);
    return baseUrl_;
}

std::int64_t Protocol::now() const { return options_.clock(); }

// The text is in UTC, so it doesn't depend on the machine's time zone. gmtime_r fills the local tm
// instead of a buffer shared between threads.
std::string Protocol::timeText(std::int64_t seconds) const {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

bool Protocol::createSchema() {
    // Tables are created only when absent, so opening an existing data folder keeps its rows; a
    // changed column here does not reach a table that already exists. The UNIQUE constraints on
    // class_lessons and node_assigns are what lets seed() repeat its inserts without making
    // duplicates.
    return db_.exec(R"SQL(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS users(
  id INTEGER PRIMARY KEY, account TEXT NOT NULL UNIQUE, phone TEXT UNIQUE, name TEXT NOT NULL,
  user_type INTEGER NOT NULL, country_id INTEGER NOT NULL, student_id INTEGER NOT NULL DEFAULT 0,
  salt TEXT NOT NULL, password_hash TEXT NOT NULL, active INTEGER NOT NULL,
  access_limit INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS sessions(
  token_hash TEXT PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES users(id),
  created_at INTEGER NOT NULL, expires_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS otps(
  phone TEXT PRIMARY KEY, salt TEXT NOT NULL, code_hash TEXT NOT NULL,
  expires_at INTEGER NOT NULL, attempts INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS packages(
  node_id INTEGER PRIMARY KEY, version INTEGER NOT NULL, source_hash TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS class_lessons(
  id INTEGER PRIMARY KEY, class_id INTEGER NOT NULL, lesson_id INTEGER NOT NULL,
  assigned_at TEXT NOT NULL, UNIQUE(class_id, lesson_id));
CREATE TABLE IF NOT EXISTS node_assigns(
  id INTEGER PRIMARY KEY, class_lesson_id INTEGER NOT NULL REFERENCES class_lessons(id),
  student_id INTEGER NOT NULL, UNIQUE(class_lesson_id, student_id));
CREATE TABLE IF NOT EXISTS files(
  id INTEGER PRIMARY KEY, upload_token TEXT NOT NULL UNIQUE, file_name TEXT NOT NULL UNIQUE,
  user_id INTEGER NOT NULL REFERENCES users(id), declared_size INTEGER NOT NULL,
  state INTEGER NOT NULL, created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS worksheet_files(
  id INTEGER PRIMARY KEY, node_assign_id INTEGER NOT NULL REFERENCES node_assigns(id),
  worksheet_node_id INTEGER NOT NULL, file_index INTEGER NOT NULL,
  remote_file_id INTEGER NOT NULL REFERENCES files(id), mark INTEGER NOT NULL DEFAULT 0,
  unread INTEGER NOT NULL DEFAULT 0, submitted_at TEXT NOT NULL,
  UNIQUE(node_assign_id, worksheet_node_id, file_index));
INSERT OR IGNORE INTO meta(key, value) VALUES('schema_version', '1');
)SQL");
}

bool Protocol::seed() {
    Transaction tx(db_);
    {
        // A value already stored wins over the catalog's, so what setAppVersion() wrote survives a
        // restart. The catalog's value counts only while the key is absent.
        Statement s(db_, "INSERT OR IGNORE INTO meta(key, value) VALUES('app_version', ?1)");
        if (!s.bind(1, catalog_.appVersion()).run()) return false;
        Statement r(db_, "INSERT OR IGNORE INTO meta(key, value) VALUES('require_update', ?1)");
        if (!r.bind(1, std::string(catalog_.requireUpdate() ? "1" : "0")).run()) return false;
    }
    for (const auto& a : catalog_.accounts()) {
        Statement exists(db_, "SELECT id FROM users WHERE account = ?1");
        exists.bind(1, a.account);
        // An account that exists is left as it is, so a later change to its catalog entry, such as
        // a new password, doesn't reach an existing database.
        if (exists.step()) continue;
        // The app sends the MD5 of the password; that value is what we salt and hash.
        std::string salt = randomHex(16);
        std::string hash = hashSecret(md5Hex(a.password), salt);
        if (salt.empty() || hash.empty()) return false;
        Statement ins(db_,
                      "INSERT INTO users(account, phone, name, user_type, country_id, student_id, salt, "
                      "password_hash, active, access_limit) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
        ins.bind(1, a.account);
        // Stored as NULL because a UNIQUE column in SQLite accepts many NULLs but only one empty
        // text; the second account without a phone would fail otherwise.
        if (a.phone.empty()) ins.bindNull(2); else ins.bind(2, a.phone);
        ins.bind(3, a.name).bind(4, std::int64_t{a.userType}).bind(5, a.countryId).bind(6, a.studentId);
        ins.bind(7, salt).bind(8, hash).bind(9, std::int64_t{a.inactive ? 0 : 1}).bind(10, std::int64_t{a.accessLimit});
        if (!ins.run()) return false;
        if (a.busyElsewhere) {
            // A session on "another device" that outlives any test, so the limit is reached at once.
            Statement sess(db_, "INSERT INTO sessions(token_hash, user_id, created_at, expires_at) VALUES(?1, ?2, ?3, ?4)");
            // The random token is thrown away and only its hash kept, so no client can present it;
            // the row merely counts as a session. lastInsertId() still refers to the user inserted
            // just above, as no other insert has run in between.
            sess.bind(1, sha256Hex(randomHex(32))).bind(2, db_.lastInsertId()).bind(3, now());
            sess.bind(4, now() + 10LL * 365 * 24 * 3600);
            if (!sess.run()) return false;
        }
    }
    for (const auto& as : catalog_.assignments()) {
        Statement ins(db_, "INSERT OR IGNORE INTO class_lessons(class_id, lesson_id, assigned_at) VALUES(?1, ?2, ?3)");
        if (!ins.bind(1, as.classId).bind(2, as.lessonId).bind(3, as.at).run()) return false;
        for (const auto& st : catalog_.students()) {
            if (st.classId != as.classId) continue;
            // The class lesson is looked up by its unique pair instead of through lastInsertId(),
            // which would point to some other row when the insert above was ignored as a
            // duplicate.
            Statement na(db_,
                         "INSERT OR IGNORE INTO node_assigns(class_lesson_id, student_id) "
                         "SELECT id, ?3 FROM class_lessons WHERE class_id = ?1 AND lesson_id = ?2");
            if (!na.bind(1, as.classId).bind(2, as.lessonId).bind(3, st.id).run()) return false;
        }
    }
    // Old sessions are kept a while so that a late request still hears "expired", then dropped.
    Statement prune(db_, "DELETE FROM sessions WHERE expires_at < ?1");
    prune.bind(1, now() - 30LL * 24 * 3600).run();
    return tx.commit();
}

// Settles the version of each package and sees that its archive exists. versions_, filled here, is
// what version(), packageUrl() and bumpVersion() consult, so an id that is absent from it counts
// as having no package.
bool Protocol::preparePackages() {
    for (auto id : catalog_.packageIds()) {
        std::string hash = packages_.sourceHash(id);
        int version = id == catalog_.globalPackage().id      ? catalog_.globalPackage().version
                      : id == catalog_.storybookCovers().id ? catalog_.storybookCovers().version
                                                             : catalog_.node(id)->version;
        Statement q(db_, "SELECT version, source_hash FROM packages WHERE node_id = ?1");
        q.bind(1, id);
        if (q.step()) {
            // With 3 stored and 2 in the catalog, unchanged sources stay at 3 and changed ones
            // move to 4. If the catalog says 7, changed sources go straight to 7, while unchanged
            // ones still stay at 3.
            int stored = static_cast<int>(q.integer(0));
            // Changed sources get a new version, so that every app fetches them again.
            version = q.text(1) == hash ? stored : std::max(stored + 1, version);
            version = std::max(version, stored);
        }
        Statement up(db_,
                     "INSERT INTO packages(node_id, version, source_hash) VALUES(?1, ?2, ?3) "
                     "ON CONFLICT(node_id) DO UPDATE SET version = excluded.version, source_hash = excluded.source_hash");
        if (!up.bind(1, id).bind(2, std::int64_t{version}).bind(3, hash).run()) return false;
        versions_[id] = version;
        std::string path = engine::files::join(engine::files::join(options_.dataDir, "packages"),
                                               Packages::fileName(id, version));
        // Archives already on disk are reused, which spares a rebuild at each start. The row is
        // stored before this, so after a failed build the next start finds the same hash, keeps
        // the version and tries again.
        if (!engine::files::isFile(path) && !packages_.build(id, version, path)) return false;
    }
    return true;
}

int Protocol::version(std::int64_t packageId) {
    std::lock_guard lock(mutex_);
    auto it = versions_.find(packageId);
    return it == versions_.end() ? 0 : it->second;
}

std::string Protocol::packagePath(std::int64_t packageId) {
    // An unknown id has version 0, so the result is then a path ending in _v0.zip. Whether the
    // file exists is not checked here.
    int v = version(packageId);
    return engine::files::join(engine::files::join(options_.dataDir, "packages"), Packages::fileName(packageId, v));
}

std::string Protocol::packageUrl(std::int64_t packageId) {
    std::lock_guard lock(mutex_);
    auto it = versions_.find(packageId);
    // Empty for an id without a package, so the caller can tell it from a usable address.
    if (it == versions_.end()) return {};
    return baseUrl_ + "/files/packages/" + Packages::fileName(packageId, it->second);
}

std::string Protocol::fileUrl(const std::string& fileName) const { return baseUrl_ + "/files/uploads/" + fileName; }

// A new script has to be added both here and to the branches of handle().
bool Protocol::isScript(const std::string& script) {
    return script == "login.php" || script == "version.php" || script == "e_lumora_app.php" ||
           script == "e_lumora_app_staff.php" || script == "e_lumora_app_parent.php";
}

Reply Protocol::handle(const std::string& script, const Json& body) {
    if (!body.is_object()) return fail(codes::BAD_REQUEST, "The request is not a JSON object.", 400);
    // Held for the whole operation, so script requests run one at a time and a handler's reads and
    // writes are not interleaved with another's.
    std::lock_guard lock(mutex_);
    Members m(body);
    if (script == "login.php") return login(body);
    if (script == "version.php") return versionCheck(m);
    if (script == "e_lumora_app.php") return anonymous(m, body);
    if (script == "e_lumora_app_staff.php" || script == "e_lumora_app_parent.php") return role(script, body);
    return fail(codes::NOT_FOUND, "Not found.", 404);
}

Reply Protocol::versionCheck(Members& m) {
    auto appType = m.integer("app_type");
    auto platform = m.integer("platform_type");
    auto appVersion = m.text("app_version");
    // Must come before the optionals are dereferenced below, since a missing or mistyped member
    // leaves them empty. app_version is required as well, although its value plays no part in the
    // answer.
    if (m.failed()) return fail(codes::BAD_REQUEST, m.problem(), 400);
    (void)appVersion;
    if (*appType != 5 || (*platform != 1 && *platform != 2)) return fail(codes::NOT_FOUND, "Not found.");
    std::string version = "1.0.0";
    bool require = false;
    // The values above are fallbacks for absent rows; normally seed() has stored both keys.
    Statement v(db_, "SELECT key, value FROM meta WHERE key IN ('app_version', 'require_update')");
    while (v.step()) {
        if (v.text(0) == "app_version") version = v.text(1);
        else require = v.text(1) == "1";
    }
    return ok(Json{{"app_version", version}, {"require_update", require}});
}

std::optional<std::string> Protocol::staticFile(const std::string& kind, const std::string& name) {
    // Names are matched whole against the forms we hand out; nothing from the request reaches a
    // path but a name that passed its pattern.
    static const std::regex packageName(R"(([0-9]{1,12})_v([0-9]{1,9})\.zip)");
    static const std::regex uploadName(R"([0-9a-f]{32}\.png)");
    // Twelve digits at most, here and in the video pattern, so std::stoll below cannot overflow.
    static const std::regex nodeFile(R"(([0-9]{1,12})/([1-3]_[0-9]{1,4}\.png))");
    static const std::regex videoName(R"(([0-9]{1,12})\.(webm|mp4|ogv))");
    std::smatch mt;
    std::lock_guard lock(mutex_);
    if (kind == "packages" && std::regex_match(name, mt, packageName)) {
        std::string path = engine::files::join(engine::files::join(options_.dataDir, "packages"), name);
        // Presence on disk is the only test, not the current version, so an older archive that is
        // still there can be downloaded after bumpVersion().
        if (engine::files::isFile(path)) return path;
    } else if (kind == "uploads" && std::regex_match(name, uploadName)) {
        // acceptUpload() sets state 1 once the bytes are written; a row below that has no finished
        // file to offer.
        Statement s(db_, "SELECT 1 FROM files WHERE file_name = ?1 AND state >= 1");
        s.bind(1, name);
        if (s.step()) return engine::files::join(engine::files::join(options_.dataDir, "uploads"), name);
    } else if (kind == "nodes" && std::regex_match(name, mt, nodeFile)) {
        const Node* n = catalog_.node(std::stoll(mt[1].str()));
        if (!n) return std::nullopt;
        // Version 0 will do, because the version affects only the text of config.json. The name
        // 12/1_34.png looks for the entry 1_34.png of package 12 and returns the path of its
        // source file.
        for (const auto& e : packages_.entries(n->id, 0))
            if (e.name == mt[2].str() && !e.source.empty()) return e.source;
    } else if (kind == "videos" && std::regex_match(name, mt, videoName)) {
        const Node* n = catalog_.node(std::stoll(mt[1].str()));
        // The extension has to be the stored one: 12.mp4 finds nothing when the video of node 12
        // is a .webm file.
        if (n && !n->video.empty() && std::filesystem::path(n->video).extension() == "." + mt[2].str())
            return catalog_.sourcePath(n->video);
    }
    return std::nullopt;
}

Reply Protocol::acceptUpload(const std::string& token, const std::string& contentType, const std::string& bytes) {
    static const std::regex tokenForm(R"([0-9a-f]{64})");
    if (!std::regex_match(token, tokenForm)) return fail(codes::NOT_FOUND, "Not found.", 404);
    // The app sends the bare word "png"; a proper media type is taken too.
    if (contentType != "png" && contentType != "image/png") return fail(codes::BAD_REQUEST, "Not a PNG upload.", 415);
    static const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The 24 bytes cover the 8-byte signature, the first chunk's length, its type IHDR at offset
    // 12, and the width and height. The size test comes first, so the comparisons after it stay
    // inside the buffer. The result is reported only once the token is known to be valid.
    bool png = bytes.size() >= 24 && std::equal(std::begin(signature), std::end(signature),
                                                reinterpret_cast<const unsigned char*>(bytes.data())) &&
               bytes.compare(12, 4, "IHDR") == 0;
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT id, file_name, declared_size, state, created_at FROM files WHERE upload_token = ?1");
    // The table holds the token's SHA-256, so the token is hashed before it is looked up.
    s.bind(1, sha256Hex(token));
    if (!s.step()) return fail(codes::NOT_FOUND, "Not found.", 404);
    const std::int64_t id = s.integer(0);
    const std::string name = s.text(1);
    // State 2 and above closes a row to uploads; state 1 may be written again, so a repeated PUT
    // replaces the file. A row lasts one hour: created at 1000, it is accepted up to 4600 and
    // refused from 4601, with the same answer as an unknown token.
    if (s.integer(3) >= 2 || s.integer(4) + 3600 < now()) return fail(codes::NOT_FOUND, "Not found.", 404);
    if (!png) return fail(codes::BAD_REQUEST, "Not a PNG upload.", 400);
    if (static_cast<std::int64_t>(bytes.size()) != s.integer(2))
        return fail(codes::BAD_REQUEST, "The upload's size is not the size that was announced.", 400);
    std::string path = engine::files::join(engine::files::join(options_.dataDir, "uploads"), name);
    if (!engine::files::writeBytes(path, bytes.data(), bytes.size()))
        return fail(codes::SERVER_ERROR, "Something went wrong on the server.", 500);
    // Comes after the write because staticFile() offers a file from state 1 on; a failed write
    // leaves the state as it was.
    Statement up(db_, "UPDATE files SET state = 1 WHERE id = ?1");
    up.bind(1, id).run();
    return {200, Json{{"code", codes::OK}, {"data", true}}};
}

std::optional<int> Protocol::bumpVersion(std::int64_t packageId) {
    std::lock_guard lock(mutex_);
    auto it = versions_.find(packageId);
    if (it == versions_.end()) return std::nullopt;
    // The archive is built first, then the row is updated, then the map, so a failure on the way
    // leaves clients with the old version. The stored source hash stays the same, which makes the
    // next start see unchanged sources and keep the bumped version.
    int next = it->second + 1;
    std::string path =
        engine::files::join(engine::files::join(options_.dataDir, "packages"), Packages::fileName(packageId, next));
    if (!packages_.build(packageId, next, path)) return std::nullopt;
    Statement up(db_, "UPDATE packages SET version = ?2 WHERE node_id = ?1");
    if (!up.bind(1, packageId).bind(2, std::int64_t{next}).run()) return std::nullopt;
    it->second = next;
    engine::log("devserver: package " + std::to_string(packageId) + " is now version " + std::to_string(next));
    return next;
}

void Protocol::setAppVersion(const std::string& version, bool requireUpdate) {
    std::lock_guard lock(mutex_);
    // An UPDATE changes nothing without a row, so this relies on seed() having stored both keys.
    // versionCheck() reads them afresh for each request.
    Statement a(db_, "UPDATE meta SET value = ?1 WHERE key = 'app_version'");
    a.bind(1, version).run();
    Statement r(db_, "UPDATE meta SET value = ?1 WHERE key = 'require_update'");
    r.bind(1, std::string(requireUpdate ? "1" : "0")).run();
}

int Protocol::expireSessions(const std::string& account) {
    std::lock_guard lock(mutex_);
    // An empty account matches everyone's sessions, and an unknown one matches none and gives 0.
    // Rows are moved to the present time instead of being deleted, so a late request can still be
    // told that its session expired. Sessions that had already run out are neither touched nor
    // counted.
    Statement s(db_,
                "UPDATE sessions SET expires_at = ?2 WHERE expires_at > ?2 AND "
                "(?1 = '' OR user_id = (SELECT id FROM users WHERE account = ?1))");
    s.bind(1, account).bind(2, now());
    s.run();
    return db_.changes();
}

}  // namespace devserver
