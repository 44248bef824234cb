// login.php: password and SMS-code logins, and the SMS code itself.
#include <regex>

#include "devserver/Crypto.h"
#include "devserver/Protocol.h"
#include "engine/core/Log.h"

namespace devserver {

namespace {

Reply fail(int code, const std::string& en, int status = 200) { return {status, failure(code, en)}; }

// Added to now() when a code is stored, which makes a lifetime of 300. A code stored at 1000
// expires at 1300: it is accepted at 1299 and refused at 1300, because codeLogin compares with <=.
constexpr std::int64_t CODE_LIFETIME = 5 * 60;
// The wrong try that reaches this count deletes the code. attempts starts at 0, so wrong tries one
// to four raise it to 4, and on the fifth 4 + 1 >= 5 removes the row.
constexpr int CODE_ATTEMPTS = 5;

// The whole string must match: "+123456" passes, "12345" is too short, and an empty string fails.
// Callers check this before phoneKey, which reads the first character and so needs a non-empty
// string.
bool phoneForm(const std::string& phone) {
    static const std::regex form(R"(\+?[0-9]{6,20})");
    return std::regex_match(phone, form);
}

// The phone number as the app sends it (dial code and number run together), with no "+".
std::string phoneKey(const std::string& phone) { return phone.front() == '+' ? phone.substr(1) : phone; }

}  // namespace

// The column name is only compared, not pasted into the SQL: anything but "phone" means the
// account column. The value goes in as a bound parameter. The order of the selected columns must
// match the indexes read below.
std::optional<Protocol::User> Protocol::userBy(const char* column, const std::string& value) {
    std::string sql = std::string("SELECT id, account, name, user_type, country_id, student_id, active, access_limit "
                                  "FROM users WHERE ") +
                      (std::string(column) == "phone" ? "phone" : "account") + " = ?1";
    Statement s(db_, sql.c_str());
    s.bind(1, value);
    if (!s.step()) return std::nullopt;
    User u;
    u.id = s.integer(0);
    u.account = s.text(1);
    u.name = s.text(2);
    u.type = static_cast<int>(s.integer(3));
    u.countryId = s.integer(4);
    u.studentId = s.integer(5);
    u.active = s.integer(6) != 0;
    u.accessLimit = static_cast<int>(s.integer(7));
    return u;
}

// Goes from id to account name and lets userBy fill the record, so the column list is kept in one
// place. An unknown id gives nullopt.
std::optional<Protocol::User> Protocol::userById(std::int64_t id) {
    Statement s(db_, "SELECT account FROM users WHERE id = ?1");
    s.bind(1, id);
    if (!s.step()) return std::nullopt;
    return userBy("account", s.text(0));
}

Reply Protocol::login(const Json& body) {
    Members m(body);
    auto key = m.text("key");
    // A missing or mistyped member is recorded in the reader, so this check has to come before key
    // is dereferenced. The handlers below follow the same order.
    if (m.failed()) return fail(codes::BAD_REQUEST, m.problem(), 400);
    if (*key == "e_lumora_login") return passwordLogin(m, body);
    if (*key == "login_by_otp") return codeLogin(m, body);
    if (*key == "send_login_otp_sms") return sendCode(m);
    return fail(codes::UNKNOWN_ACTION, "Unknown operation.", 400);
}

Reply Protocol::passwordLogin(Members& m, const Json& body) {
    auto account = m.text("account");
    auto password = m.text("password");
    // "data" is optional and has a reader of its own with its own failure state, so both readers
    // are checked before a value is used.
    Members data(m.object("data", false), "data.");
    auto reset = data.flag("is_reset_limit", false);
    if (m.failed() || data.failed()) return fail(codes::BAD_REQUEST, m.failed() ? m.problem() : data.problem(), 400);
    (void)body;
    Statement s(db_, "SELECT id, salt, password_hash FROM users WHERE account = ?1");
    s.bind(1, *account);
    // One answer for an unknown account and a wrong password, so neither can be probed.
    if (!s.step() || !equalConstantTime(hashSecret(*password, s.text(1)), s.text(2)))
        return fail(codes::WRONG_PASSWORD, "Incorrect account or password.");
    // The query above fetched only what the password check needs. The full record is loaded once
    // the password has matched.
    auto user = userById(s.integer(0));
    if (!user) return fail(codes::SERVER_ERROR, "Something went wrong on the server.", 500);
    // Leaving out is_reset_limit counts as false, so a login over the device limit is refused and
    // does not sign out the other devices.
    return startSession(*user, reset.value_or(false));
}

Reply Protocol::sendCode(Members& m) {
    auto phone = m.text("phone_number");
    if (m.failed()) return fail(codes::BAD_REQUEST, m.problem(), 400);
    if (!phoneForm(*phone)) return fail(codes::BAD_REQUEST, "This phone number is not registered.");
    auto user = userBy("phone", phoneKey(*phone));
    if (!user) return fail(codes::NOT_FOUND, "This phone number is not registered.");
    // A draw from 0 to 899999 gives 100000 to 999999, so the code has six digits and no leading
    // zero that a number conversion would lose.
    std::string code = std::to_string(100000 + randomBelow(900000));
    std::string salt = randomHex(16);
    // There is one row per phone. Asking again overwrites the salt, hash and expiry and sets
    // attempts back to 0, so just the newest code can match.
    Statement s(db_,
                "INSERT INTO otps(phone, salt, code_hash, expires_at, attempts) VALUES(?1, ?2, ?3, ?4, 0) "
                "ON CONFLICT(phone) DO UPDATE SET salt = excluded.salt, code_hash = excluded.code_hash, "
                "expires_at = excluded.expires_at, attempts = 0");
    // The hash is taken over the salt followed by the code, and codeLogin has to join them in the
    // same order. The row is keyed by phoneKey, so "+123456" and "123456" share it.
    s.bind(1, phoneKey(*phone)).bind(2, salt).bind(3, sha256Hex(salt + code)).bind(4, now() + CODE_LIFETIME);
    if (!s.run()) return fail(codes::SERVER_ERROR, "Something went wrong on the server.", 500);
    // The development stand-in for the SMS: the code goes to this server's own log only.
    engine::log("devserver: SMS code for " + phoneKey(*phone) + ": " + code);
    return {200, Json{{"code", codes::OK}, {"data", codes::OK}}};
}

Reply Protocol::codeLogin(Members& m, const Json& body) {
    auto phone = m.text("phone_number");
    auto code = m.text("code");
    auto loginType = m.text("login_type", false);
    Members data(m.object("data", false), "data.");
    auto reset = data.flag("is_reset_limit", false);
    if (m.failed() || data.failed()) return fail(codes::BAD_REQUEST, m.failed() ? m.problem() : data.problem(), 400);
    (void)body;
    // login_type may be left out, but if it is sent it must name the one type handled here.
    if (loginType && *loginType != "e_lumora_login") return fail(codes::UNKNOWN_ACTION, "Unknown operation.", 400);
    if (!phoneForm(*phone)) return fail(codes::WRONG_CODE, "The code is not correct.");
    const std::string key = phoneKey(*phone);
    Statement s(db_, "SELECT salt, code_hash, expires_at, attempts FROM otps WHERE phone = ?1");
    s.bind(1, key);
    // A code that was never sent, has expired, was already used or was deleted after too many
    // wrong tries gets the same answer. The test for a row comes first, because the columns can be
    // read only after a successful step.
    if (!s.step() || s.integer(2) <= now()) return fail(codes::WRONG_CODE, "The code has expired. Please ask for a new one.");
    if (!equalConstantTime(sha256Hex(s.text(0) + *code), s.text(1))) {
        // A few tries per code: six digits must not be guessable by a loop.
        if (s.integer(3) + 1 >= CODE_ATTEMPTS) {
            Statement del(db_, "DELETE FROM otps WHERE phone = ?1");
            del.bind(1, key).run();
        } else {
            Statement up(db_, "UPDATE otps SET attempts = attempts + 1 WHERE phone = ?1");
            up.bind(1, key).run();
        }
        return fail(codes::WRONG_CODE, "The code is not correct.");
    }
    // A matching code works once: its row is deleted before the user is looked up and the session
    // opened, whatever those steps then answer.
    Statement del(db_, "DELETE FROM otps WHERE phone = ?1");
    del.bind(1, key).run();
    auto user = userBy("phone", key);
    if (!user) return fail(codes::NOT_FOUND, "This phone number is not registered.");
    return startSession(*user, reset.value_or(false));
}

// The common end of both login ways, called once the password or code has matched. An accessLimit
// of 0 or less means no limit on sessions.
Reply Protocol::startSession(const User& user, bool resetLimit) {
    if (user.accessLimit > 0) {
        Statement live(db_, "SELECT COUNT(*) FROM sessions WHERE user_id = ?1 AND expires_at > ?2");
        live.bind(1, user.id).bind(2, now());
        std::int64_t count = live.step() ? live.integer(0) : 0;
        // With a limit of 2 and two live sessions, 2 >= 2 refuses the third login. With resetLimit
        // both are deleted and the new session is the only one left. Expired sessions are not
        // counted.
        if (count >= user.accessLimit) {
            if (!resetLimit) return fail(codes::ACCESS_LIMIT, "This account is signed in on too many devices.");
            // The reset signs the account out everywhere else.
            Statement drop(db_, "DELETE FROM sessions WHERE user_id = ?1");
            drop.bind(1, user.id).run();
        }
    }
    std::string token = randomHex(32);
    // An empty token ends the login before a session row is written for it.
    if (token.empty()) return fail(codes::SERVER_ERROR, "Something went wrong on the server.", 500);
    Statement s(db_, "INSERT INTO sessions(token_hash, user_id, created_at, expires_at) VALUES(?1, ?2, ?3, ?4)");
    // The table gets the hash of the token. The token itself goes out in the reply below and
    // cannot be read back from the database.
    s.bind(1, sha256Hex(token)).bind(2, user.id).bind(3, now()).bind(4, now() + options_.tokenTtlSeconds);
    if (!s.run()) return fail(codes::SERVER_ERROR, "Something went wrong on the server.", 500);

    Json data{{"access_token", token},
              {"id", user.id},
              {"user_type_id", user.type},
              {"name", user.name},
              {"country_id", user.countryId}};
    // Parent and student accounts are tied to one student. If the catalog has no such student, the
    // name is sent empty and the login still succeeds.
    if (user.type == UT_PARENT || user.type == UT_STUDENT) {
        const Student* st = catalog_.student(user.studentId);
        data["student_id"] = user.studentId;
        data["student_name"] = st ? st->name : std::string();
    }
    if (!user.active) data["status"] = codes::INACTIVE;
    engine::log("devserver: " + user.account + " logged in");
    return {200, Json{{"code", codes::OK}, {"data", data}}};
}

}  // namespace devserver
