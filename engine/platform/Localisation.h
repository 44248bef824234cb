#pragma once
// Localised text: string tables (one JSON file each, under the built-in assets' text/ folder),
// the locales they offer and the locale the app has selected. A table is loaded by an operation
// that completes on a later frame, so a routine can await it while the frame goes on.
//
// File format ("<assets>/text/<table name>.json"):
//   {"locales": ["en", "cn"],
//    "entries": {"get_otp": {"en": "Get code", "cn": "..."}, ...}}
// "locales" is the order the table offers them in (the first is the default); an entry may lack a
// locale, and a lookup then falls back to the first locale.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Async.h"

namespace engine {

class StringTable {
public:
    // Logs an error and answers none for text that is not a table in the format above.
    static std::optional<StringTable> parse(const std::string& name, const std::string& jsonText);

    const std::string& name() const { return name_; }
    const std::vector<std::string>& locales() const { return locales_; }
    bool hasLocale(const std::string& locale) const;
    std::size_t size() const { return entries_.size(); }
    bool contains(const std::string& key) const { return entries_.count(key) > 0; }

    // The text of key in exactly that locale.
    std::optional<std::string> find(const std::string& key, const std::string& locale) const;
    // The text of key in locale, else in the table's first locale.
    std::optional<std::string> lookup(const std::string& key, const std::string& locale) const;

private:
    std::string name_;
    std::vector<std::string> locales_;
    std::map<std::string, std::map<std::string, std::string>> entries_;
};

class StringTableLoad : public AsyncOperation {
public:
    explicit StringTableLoad(std::string tableName) : tableName_(std::move(tableName)) {}
    bool isDone() const override { return done_; }
    bool succeeded() const { return table_ != nullptr; }
    const std::string& tableName() const { return tableName_; }
    std::shared_ptr<const StringTable> table() const { return table_; }  // none until done, or on failure

    void finish(std::shared_ptr<const StringTable> table);

private:
    std::string tableName_;
    bool done_ = false;
    std::shared_ptr<const StringTable> table_;
};

namespace localisation {

// A table name is used as a file name: no folders, no leading dot, no control characters.
bool isValidTableName(const std::string& name);
std::string tableFile(const std::string& tableName);

// Reads the table on the next frame; on success it becomes the table of that name.
std::shared_ptr<StringTableLoad> loadTable(const std::string& tableName);
std::shared_ptr<StringTableLoad> loadTableFile(const std::string& tableName, const std::string& path);

std::shared_ptr<const StringTable> table(const std::string& tableName);

// The locales of the loaded tables, in the order they were first offered.
std::vector<std::string> availableLocales();
// "" until one is selected.
const std::string& selectedLocale();
bool selectLocale(const std::string& locale);  // false (and logged) for a locale no table offers

// The text of key in the selected locale of the named table (falling back to its first locale);
// none when the table is not loaded or lacks the key.
std::optional<std::string> getString(const std::string& tableName, const std::string& key);

void reset();  // forget every table and the selection (tests)

}  // namespace localisation
}  // namespace engine
