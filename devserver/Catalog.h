#pragma once
// The sample content as the server knows it: the node tree (course levels, units and activities,
// storybooks, school lessons), the word pool, accounts, classes and assignments, read from
// content/catalog.json. It never changes while the server runs; what changes (package versions,
// sessions, submissions) lives in the database.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace devserver {

using Json = nlohmann::ordered_json;

// Node types the server itself looks at (the app's numbering).
enum NodeType : int { FOLDER = 1, EREADER = 2, EWORKSHEET = 3, VIDEO = 13, SPOT_THE_WORD = 41 };
enum UserType : int { UT_STAFF = 4, UT_PARENT = 5, UT_STUDENT = 6 };

enum class Section { Level, Unit, Activity, Storybook, SchoolRoot, SchoolLesson, SchoolComponent };

struct Word {
    std::int64_t id = 0;
    std::string word;
    std::string picture;  // source file, relative to the content folder
    std::string sound;
    std::string pictureName() const;  // its name inside the word's folder of a package
    std::string soundName() const;
};

struct Resource {
    std::string key;
    std::string path;  // name inside the activity's folder
    std::string from;  // source file
};

struct Node {
    std::int64_t id = 0;
    std::int64_t parent = 0;  // 0: none
    Section section = Section::Level;
    int type = FOLDER;
    std::string name;
    bool free = true;
    bool disabled = false;
    bool hasPackage = false;
    int version = 1;          // the first version; the database keeps later ones
    std::string updated;      // "yyyy-MM-dd HH:mm:ss"
    std::string cover;        // source of 1_<id>.png, shipped in the parent's package
    std::vector<std::int64_t> children;
    // activities
    std::vector<std::int64_t> words;
    std::vector<Resource> resources;
    Json customConfig = Json::object();
    std::string video;        // source of a video node's clip
    // e-readers: a folder of 1_<k>.png pages and 1_<k>.ogg voice-overs
    std::string pages;
    // e-worksheets
    std::vector<std::string> worksheetPages;
    std::vector<std::string> stickerSheets;
    int row = 1;              // storybook shelf row
};

struct Account {
    std::string account;
    std::string password;  // dev-only seed text; the database keeps only a salted hash of its MD5
    int userType = UT_PARENT;
    std::string name;
    std::int64_t countryId = 1;
    std::int64_t studentId = 0;
    std::string phone;
    bool inactive = false;
    int accessLimit = 0;       // 0: no limit
    bool busyElsewhere = false;  // starts with a live session on another device
};

struct Student {
    std::int64_t id = 0;
    std::string name;
    std::int64_t classId = 0;
};

struct SchoolClass {
    std::int64_t id = 0;
    std::string name;
    std::string staffAccount;
};

struct Assignment {
    std::int64_t classId = 0;
    std::int64_t lessonId = 0;
    std::string at;
};

struct PackageInfo {
    std::int64_t id = 0;
    int version = 1;
};

class Catalog {
public:
    // Reads <dir>/catalog.json and checks it; false (with error lines) when it is unusable.
    bool load(const std::string& dir);

    const std::string& folder() const { return folder_; }
    std::string sourcePath(const std::string& relative) const;

    const Node* node(std::int64_t id) const;
    const Word* word(std::int64_t id) const;
    const std::vector<std::int64_t>& levels() const { return levels_; }
    const std::vector<std::int64_t>& storybooks() const { return storybooks_; }
    std::int64_t schoolRoot() const { return schoolRoot_; }
    const std::vector<std::int64_t>& schoolLessons() const { return schoolLessons_; }
    // Every node that has a package of its own, plus the two shared packages, in a fixed order.
    std::vector<std::int64_t> packageIds() const;

    const PackageInfo& globalPackage() const { return global_; }
    const PackageInfo& storybookCovers() const { return covers_; }
    const std::vector<std::pair<std::string, std::string>>& globalFolders() const { return globalFolders_; }

    const std::vector<Account>& accounts() const { return accounts_; }
    const std::vector<Student>& students() const { return students_; }
    const std::vector<SchoolClass>& classes() const { return classes_; }
    const std::vector<Assignment>& assignments() const { return assignments_; }
    const Student* student(std::int64_t id) const;
    const SchoolClass* schoolClass(std::int64_t id) const;

    const std::string& appVersion() const { return appVersion_; }
    bool requireUpdate() const { return requireUpdate_; }
    const std::string& defaultTime() const { return defaultTime_; }

private:
    bool readNode(const Json& j, Section section, std::int64_t parent, int defaultType);
    bool fail(const std::string& what);

    std::string folder_;
    std::map<std::int64_t, Node> nodes_;
    std::map<std::int64_t, Word> words_;
    std::vector<std::int64_t> levels_, storybooks_, schoolLessons_;
    std::int64_t schoolRoot_ = 0;
    PackageInfo global_, covers_;
    std::vector<std::pair<std::string, std::string>> globalFolders_;  // (from, to)
    std::vector<Account> accounts_;
    std::vector<Student> students_;
    std::vector<SchoolClass> classes_;
    std::vector<Assignment> assignments_;
    std::string appVersion_ = "1.0.0";
    bool requireUpdate_ = false;
    std::string defaultTime_ = "2024-09-01 09:00:00";
};

}  // namespace devserver
