/*
 * Keeps all settings in one in-memory JSON object that the static methods share through `s`. Each
 * call first goes through load(), which reads the file once; changes mark the object dirty, and an
 * end-of-frame hook writes it back through save(). Getters compare the stored JSON type, so a
 * value of another kind reads as the fallback.
 */
#include "engine/io/Settings.h"

#include <nlohmann/json.hpp>

#include "engine/core/FrameHooks.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"

namespace engine {

namespace {
using Json = nlohmann::ordered_json;

struct Store {
    std::string path;
    Json values = Json::object();
    bool loaded = false;
    bool dirty = false;
    int hook = 0;
};
Store s;

void load() {
    if (s.loaded) return;
    // Set before reading, so a missing or unreadable file is tried once and then counts as empty
    // until reload() or usePath().
    s.loaded = true;
    if (s.path.empty()) s.path = files::join(files::dataFolder(), "settings.json");
    s.values = Json::object();
    auto text = files::readText(s.path);
    if (!text) return;
    auto parsed = Json::parse(*text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        error("Stored settings are unreadable and were reset: " + s.path);
        return;
    }
    s.values = std::move(parsed);
}

void markDirty() {
    s.dirty = true;
    // One hook serves the whole run: it stays registered, and save() returns at once on frames
    // without changes.
    if (!s.hook) s.hook = addFrameHook(FramePhase::EndFrame, "settings", [] { Settings::save(); });
}
}  // namespace

void Settings::setString(const std::string& key, const std::string& value) {
    load();
    s.values[key] = value;
    markDirty();
}

std::string Settings::getString(const std::string& key, const std::string& fallback) {
    load();
    auto it = s.values.find(key);
    if (it == s.values.end() || !it->is_string()) return fallback;
    return it->get<std::string>();
}

void Settings::setInt(const std::string& key, long long value) {
    load();
    s.values[key] = value;
    markDirty();
}

long long Settings::getInt(const std::string& key, long long fallback) {
    load();
    auto it = s.values.find(key);
    // No conversion from reals: after setFloat("k", 2.0), getInt("k") gives the fallback.
    if (it == s.values.end() || !it->is_number_integer()) return fallback;
    return it->get<long long>();
}

void Settings::setFloat(const std::string& key, double value) {
    load();
    s.values[key] = value;
    markDirty();
}

double Settings::getFloat(const std::string& key, double fallback) {
    load();
    auto it = s.values.find(key);
    if (it == s.values.end() || !it->is_number_float()) return fallback;
    return it->get<double>();
}

bool Settings::hasKey(const std::string& key) {
    load();
    return s.values.contains(key);
}

void Settings::deleteKey(const std::string& key) {
    load();
    if (s.values.erase(key)) markDirty();
}

void Settings::deleteAll() {
    load();
    s.values = Json::object();
    markDirty();
}

bool Settings::save() {
    load();
    if (!s.dirty) return true;
    // On a failed write the dirty flag stays set, so the next end of frame tries again.
    if (!files::writeText(s.path, s.values.dump(2))) return false;
    s.dirty = false;
    return true;
}

std::string Settings::path() {
    load();
    return s.path;
}

void Settings::usePath(const std::string& path) {
    // Pending changes belong to the old file and must be written before the path changes.
    if (s.loaded && s.dirty) save();
    s.path = path;
    s.loaded = false;
    s.dirty = false;
    load();
}

void Settings::reload() {
    // Changes not yet saved are dropped in favour of what the file holds.
    s.loaded = false;
    s.dirty = false;
    load();
}

}  // namespace engine
