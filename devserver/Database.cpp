/*
 * Wraps one SQLite connection so that errors come back as values, not exceptions. A Statement is
 * prepared, bound, stepped and then read, in that order, and its destructor finalizes it; the
 * first error sticks and turns later steps into no-ops. A Transaction brackets such statements and
 * rolls back when it goes out of scope uncommitted.
 */
#include "devserver/Database.h"

#include <sqlite3.h>

#include "engine/core/Log.h"

namespace devserver {

Statement::Statement(Database& db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db.handle(), sql, -1, &stmt_, nullptr) != SQLITE_OK) {
        engine::error("devserver: SQL prepare failed: " + db.lastError());
        stmt_ = nullptr;
    }
}

Statement::~Statement() {
    if (stmt_) sqlite3_finalize(stmt_);
}

Statement& Statement::bind(int index, std::int64_t value) {
    if (stmt_ && sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) failed_ = true;
    return *this;
}

Statement& Statement::bind(int index, const std::string& value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's string may be a temporary that
    // is gone before step().
    if (stmt_ && sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) !=
                     SQLITE_OK)
        failed_ = true;
    return *this;
}

Statement& Statement::bindNull(int index) {
    if (stmt_ && sqlite3_bind_null(stmt_, index) != SQLITE_OK) failed_ = true;
    return *this;
}

bool Statement::step() {
    // A failed prepare or bind stops here, so the statement never runs with a parameter missing.
    if (!ok()) return false;
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) {
        failed_ = true;
        engine::error("devserver: SQL step failed: " + db_.lastError());
    }
    return false;
}

bool Statement::run() {
    // step() returns false both for a finished write and for an error, so the result is taken from
    // ok().
    step();
    return ok();
}

// Columns count from 0, unlike bind(), and can be read only after step() returned true.
std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string Statement::text(int column) const {
    const unsigned char* p = sqlite3_column_text(stmt_, column);
    if (!p) return {};
    // The size is asked for after the text, because fetching the text may convert the value and
    // change its byte count.
    return std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

bool Statement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

Database::~Database() { close(); }

bool Database::open(const std::string& path) {
    close();
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        engine::error("devserver: cannot open database " + path + ": " + lastError());
        // SQLite can leave a handle behind even when opening fails; it holds the error text, so it
        // is closed only after lastError() was read.
        close();
        return false;
    }
    sqlite3_busy_timeout(db_, 2000);
    return exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
}

void Database::close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool Database::exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        engine::error(std::string("devserver: SQL failed: ") + (message ? message : "?"));
        sqlite3_free(message);
        return false;
    }
    return true;
}

std::int64_t Database::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }
int Database::changes() const { return sqlite3_changes(db_); }
std::string Database::lastError() const { return db_ ? sqlite3_errmsg(db_) : "no database"; }

std::optional<std::int64_t> Database::queryInteger(const char* sql) {
    Statement s(*this, sql);
    if (s.step()) return s.integer(0);
    return std::nullopt;
}

// IMMEDIATE takes the write lock now, so a clash with another writer shows up here and not
// half-way through the work.
Transaction::Transaction(Database& db) : db_(db) { open_ = db_.exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
    if (open_) db_.exec("ROLLBACK");
}

bool Transaction::commit() {
    if (!open_) return false;
    open_ = false;
    return db_.exec("COMMIT");
}

}  // namespace devserver
