#pragma once
// A small RAII layer over SQLite: one connection, prepared statements with bound parameters
// (outside input is only ever bound, never spliced into SQL), failures as values.
#include <cstdint>
#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace devserver {

class Database;

class Statement {
public:
    Statement(Database& db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr && !failed_; }

    // Parameters are numbered from 1, as in SQL's "?1".
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, const std::string& value);
    Statement& bindNull(int index);

    // True while a row is available; false at the end or on failure (see ok()).
    bool step();
    // Runs a statement that returns no rows; true when it succeeded.
    bool run();

    std::int64_t integer(int column) const;
    std::string text(int column) const;
    bool isNull(int column) const;

private:
    Database& db_;
    sqlite3_stmt* stmt_ = nullptr;
    bool failed_ = false;
};

class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool open(const std::string& path);
    void close();
    bool isOpen() const { return db_ != nullptr; }

    bool exec(const char* sql);
    std::int64_t lastInsertId() const;
    int changes() const;
    std::string lastError() const;

    // One integer from a query with one bound text or integer, or none.
    std::optional<std::int64_t> queryInteger(const char* sql);

    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// BEGIN on construction, ROLLBACK unless commit() was called.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    bool commit();

private:
    Database& db_;
    bool open_ = false;
};

}  // namespace devserver
