#pragma once
// Stored settings: text, integer and real values by key, kept in one JSON file in the data folder
// ("settings.json"). Writes go to disk at the end of the frame in which they happened (and on
// save()), atomically, so a crash never leaves the file half written. A corrupt file is logged and
// read as empty.
#include <string>

namespace engine {

class Settings {
public:
    static void setString(const std::string& key, const std::string& value);
    static std::string getString(const std::string& key, const std::string& fallback = "");
    static void setInt(const std::string& key, long long value);
    static long long getInt(const std::string& key, long long fallback = 0);
    static void setFloat(const std::string& key, double value);
    static double getFloat(const std::string& key, double fallback = 0.0);
    static bool hasKey(const std::string& key);
    static void deleteKey(const std::string& key);
    static void deleteAll();
    static bool save();

    // The file in use; by default dataFolder() + "/settings.json". Setting it reloads.
    static std::string path();
    static void usePath(const std::string& path);
    static void reload();
};

}  // namespace engine
