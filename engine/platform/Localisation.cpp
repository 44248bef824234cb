/*
 * Turns JSON string tables into lookups by key and locale, and keeps the loaded ones in one
 * process-wide registry. A load reads and parses its file on the next frame, puts the table in the
 * registry and then marks its operation done. Text lookups go through the registry with the
 * selected locale, so a table has to finish loading before its strings can be found. The registry
 * has no lock.
 */
#include "engine/platform/Localisation.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/platform/AppPaths.h"
#include "engine/platform/NextFrame.h"

namespace engine {

// --- table ----------------------------------------------------------------------------------------

std::optional<StringTable> StringTable::parse(const std::string& name, const std::string& jsonText) {
    auto fail = [&](const std::string& why) -> std::optional<StringTable> {
        error("String table \"" + name + "\": " + why);
        return std::nullopt;
    };
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // check turns into a logged failure.
    auto doc = nlohmann::json::parse(jsonText, nullptr, false);
    if (doc.is_discarded()) return fail("not valid JSON");
    if (!doc.is_object()) return fail("not a JSON object");
    auto locales = doc.find("locales");
    if (locales == doc.end() || !locales->is_array() || locales->empty())
        return fail("\"locales\" must be a non-empty array");

    StringTable t;
    t.name_ = name;
    for (const auto& l : *locales) {
        if (!l.is_string() || l.get<std::string>().empty()) return fail("a locale is not a non-empty text");
        auto code = l.get<std::string>();
        // A faulty locale list rejects the whole table, since entries are checked against it; a
        // faulty entry or text further down only costs itself.
        if (t.hasLocale(code)) return fail("locale \"" + code + "\" is listed twice");
        t.locales_.push_back(code);
    }

    auto entries = doc.find("entries");
    if (entries == doc.end() || !entries->is_object()) return fail("\"entries\" must be an object");
    for (auto e = entries->begin(); e != entries->end(); ++e) {
        if (!e.value().is_object()) {
            warning("String table \"" + name + "\": entry \"" + e.key() + "\" is not an object; skipped");
            continue;
        }
        // This creates the key even if every text below is ignored, so contains() can be true
        // while find() gives none.
        auto& texts = t.entries_[e.key()];
        for (auto v = e.value().begin(); v != e.value().end(); ++v) {
            if (!t.hasLocale(v.key())) {
                warning("String table \"" + name + "\": entry \"" + e.key() + "\" has unknown locale \"" + v.key() +
                        "\"; ignored");
                continue;
            }
            if (!v.value().is_string()) {
                warning("String table \"" + name + "\": entry \"" + e.key() + "\" in \"" + v.key() +
                        "\" is not a text; ignored");
                continue;
            }
            texts[v.key()] = v.value().get<std::string>();
        }
    }
    return t;
}

bool StringTable::hasLocale(const std::string& locale) const {
    return std::find(locales_.begin(), locales_.end(), locale) != locales_.end();
}

std::optional<std::string> StringTable::find(const std::string& key, const std::string& locale) const {
    auto e = entries_.find(key);
    if (e == entries_.end()) return std::nullopt;
    auto v = e->second.find(locale);
    if (v == e->second.end()) return std::nullopt;
    return v->second;
}

// With locales en and cn, a key that has only an en text answers that text for cn. front() relies
// on parse having refused an empty locale list.
std::optional<std::string> StringTable::lookup(const std::string& key, const std::string& locale) const {
    if (auto text = find(key, locale)) return text;
    return find(key, locales_.front());
}

// A null table marks a failed load: isDone() turns true while succeeded() stays false.
void StringTableLoad::finish(std::shared_ptr<const StringTable> table) {
    table_ = std::move(table);
    done_ = true;
}

// --- registry -------------------------------------------------------------------------------------

namespace localisation {

namespace {

// generation counts resets, so that a load still waiting for its frame can tell that the registry
// was cleared meanwhile.
struct Registry {
    std::map<std::string, std::shared_ptr<const StringTable>> tables;
    std::vector<std::string> locales;
    std::string selected;
    unsigned generation = 0;
};

Registry& reg() {
    static Registry r;
    return r;
}

// A table of the same name is replaced, but callers holding the old pointer keep it alive. Locales
// are appended without duplicates: en, cn followed by cn, fr gives en, cn, fr.
void install(const std::shared_ptr<const StringTable>& t) {
    auto& r = reg();
    r.tables[t->name()] = t;
    for (const auto& l : t->locales())
        if (std::find(r.locales.begin(), r.locales.end(), l) == r.locales.end()) r.locales.push_back(l);
}

}  // namespace

bool isValidTableName(const std::string& name) {
    if (name.empty() || name.size() > 128 || name[0] == '.') return false;
    // Reading bytes as unsigned keeps those of UTF-8 names, 0x80 and up, from counting as negative
    // and so as control characters.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') return false;
    return true;
}

std::string tableFile(const std::string& tableName) {
    return files::join(files::join(paths::builtinAssetsFolder(), "text"), tableName + ".json");
}

std::shared_ptr<StringTableLoad> loadTable(const std::string& tableName) {
    if (!isValidTableName(tableName)) {
        // A refused name still yields an operation, already done and without a table, so callers
        // need no null check.
        auto op = std::make_shared<StringTableLoad>(tableName);
        error("String table: refused the name \"" + tableName + "\"");
        op->finish(nullptr);
        return op;
    }
    return loadTableFile(tableName, tableFile(tableName));
}

// The name is not checked here, because the path comes separately; it serves as registry key and
// in log messages.
std::shared_ptr<StringTableLoad> loadTableFile(const std::string& tableName, const std::string& path) {
    auto op = std::make_shared<StringTableLoad>(tableName);
    unsigned generation = reg().generation;
    platform::runNextFrame([op, path, generation] {
        auto text = files::readText(path);
        if (!text) {
            error("String table \"" + op->tableName() + "\": cannot read " + path);
            op->finish(nullptr);
            return;
        }
        auto parsed = StringTable::parse(op->tableName(), *text);
        if (!parsed) {
            op->finish(nullptr);
            return;
        }
        auto t = std::make_shared<const StringTable>(std::move(*parsed));
        // Installing comes before finish, so a routine that wakes on the operation can already
        // find the table by name. After a reset the operation still carries its table.
        if (generation == reg().generation) install(t);  // a reset since the start forgets it
        op->finish(t);
    });
    return op;
}

std::shared_ptr<const StringTable> table(const std::string& tableName) {
    auto it = reg().tables.find(tableName);
    return it == reg().tables.end() ? nullptr : it->second;
}

std::vector<std::string> availableLocales() { return reg().locales; }

const std::string& selectedLocale() { return reg().selected; }

bool selectLocale(const std::string& locale) {
    auto& r = reg();
    // A refused locale leaves the earlier selection in place. As only installed tables add
    // locales, selecting one before any load has finished fails.
    if (std::find(r.locales.begin(), r.locales.end(), locale) == r.locales.end()) {
        error("Localisation: no table offers the locale \"" + locale + "\"");
        return false;
    }
    r.selected = locale;
    return true;
}

std::optional<std::string> getString(const std::string& tableName, const std::string& key) {
    auto t = table(tableName);
    if (!t) return std::nullopt;
    // While nothing is selected the locale is empty, which no table can list, so the lookup ends
    // at the table's first locale.
    return t->lookup(key, reg().selected);
}

void reset() {
    auto& r = reg();
    r.tables.clear();
    r.locales.clear();
    r.selected.clear();
    // The counter goes up instead of back to zero: a load begun at 0 finds 1 after the reset and
    // stays out of the registry.
    ++r.generation;
}

}  // namespace localisation
}  // namespace engine
