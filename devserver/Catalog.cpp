/*
 * Reads catalog.json from a content folder into linked tables of nodes, words, students, classes,
 * assignments and accounts, and answers lookups by id. load runs once through the sections in a
 * fixed order, because later ones are checked against earlier ones, and readNode descends from
 * each top node into its children. The first bad entry is logged through fail and ends the load
 * with false. Lookups return pointers into the catalog's own tables, or null for an unknown id, so
 * they hold only while the catalog lives and is not loaded again.
 */
#include "devserver/Catalog.h"

#include <filesystem>
#include <set>

#include "engine/core/Log.h"
#include "engine/io/Files.h"

namespace devserver {

namespace {

std::string fileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// Catalog paths are relative to the content folder and never climb out of it.
bool safeRelative(const std::string& path) {
    // An empty path is refused too, so callers with optional paths test for empty first. The loop
    // compares whole path parts: "a/../b" is refused, while "a..b" passes.
    if (path.empty() || path.front() == '/') return false;
    for (const auto& part : std::filesystem::path(path))
        if (part == "..") return false;
    return true;
}

// A missing key and a value of the wrong type both give the fallback without an error. Callers
// that need the value must check the result themselves.
std::string str(const Json& j, const char* key, const std::string& fallback = {}) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// Only whole numbers count: 1.5 or "3" gives the fallback.
std::int64_t num(const Json& j, const char* key, std::int64_t fallback = 0) {
    auto it = j.find(key);
    return it != j.end() && it->is_number_integer() ? it->get<std::int64_t>() : fallback;
}

// Only true and false count; a 0 or 1 in the catalog gives the fallback.
bool flag(const Json& j, const char* key, bool fallback) {
    auto it = j.find(key);
    return it != j.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

}  // namespace

std::string Word::pictureName() const { return fileName(picture); }
std::string Word::soundName() const { return fileName(sound); }

// Returns false so that callers can log and give up in one statement, "return fail(...)".
bool Catalog::fail(const std::string& what) {
    engine::error("devserver: content catalog: " + what);
    return false;
}

std::string Catalog::sourcePath(const std::string& relative) const { return engine::files::join(folder_, relative); }

// Checks one node, stores it, then calls itself for the children its section allows. A parent of 0
// marks a top node. defaultType is used when the catalog names no type; passing 0 makes the type
// compulsory, since 0 is outside the accepted range.
bool Catalog::readNode(const Json& j, Section section, std::int64_t parent, int defaultType) {
    if (!j.is_object()) return fail("a node is not an object");
    Node n;
    n.id = num(j, "id");
    // A missing or non-integer id reads as 0 and is caught here as well.
    if (n.id <= 0) return fail("a node without a positive \"id\"");
    // Ids are unique across all sections, so a storybook cannot reuse the id of a unit.
    if (nodes_.count(n.id)) return fail("node id " + std::to_string(n.id) + " used twice");
    n.parent = parent;
    n.section = section;
    n.type = static_cast<int>(num(j, "type", defaultType));
    if (n.type < 1 || n.type > 51) return fail("node " + std::to_string(n.id) + " has no node type from 1 to 51");
    n.name = str(j, "name", "Node " + std::to_string(n.id));
    n.free = flag(j, "free", true);
    n.disabled = flag(j, "disabled", false);
    n.version = static_cast<int>(num(j, "version", 1));
    // Nodes without their own time take the catalog's, which load has read before any node.
    n.updated = str(j, "updated", defaultTime_);
    n.cover = str(j, "cover");
    n.video = str(j, "video");
    n.pages = str(j, "pages");
    n.row = static_cast<int>(num(j, "row", 1));
    if (auto it = j.find("custom_config"); it != j.end()) {
        if (!it->is_object()) return fail("\"custom_config\" of node " + std::to_string(n.id) + " is not an object");
        n.customConfig = *it;
    }
    // Entries that are not integers are skipped. Whether the ids exist is checked at the end of
    // load.
    if (auto it = j.find("words"); it != j.end() && it->is_array())
        for (const auto& w : *it)
            if (w.is_number_integer()) n.words.push_back(w.get<std::int64_t>());
    if (auto it = j.find("resources"); it != j.end() && it->is_array())
        for (const auto& r : *it) {
            // "from" is the source inside the content folder. "path" must be a bare name: "a.png"
            // passes, "img/a.png" fails the load.
            Resource res{str(r, "key"), str(r, "path"), str(r, "from")};
            if (res.key.empty() || res.path.empty() || !safeRelative(res.from) || res.path.find('/') != std::string::npos)
                return fail("a bad resource in node " + std::to_string(n.id));
            n.resources.push_back(res);
        }
    for (const char* key : {"worksheet_pages", "sticker_sheets"})
        if (auto it = j.find(key); it != j.end() && it->is_array())
            for (const auto& p : *it) {
                if (!p.is_string() || !safeRelative(p.get<std::string>()))
                    return fail(std::string("a bad entry of \"") + key + "\" in node " + std::to_string(n.id));
                (std::string(key) == "worksheet_pages" ? n.worksheetPages : n.stickerSheets).push_back(p.get<std::string>());
            }
    // These three are optional, so empty ones pass here; the checks by type below demand the one a
    // node needs.
    for (const std::string* p : {&n.cover, &n.video, &n.pages})
        if (!p->empty() && !safeRelative(*p)) return fail("a bad path in node " + std::to_string(n.id));

    // Decides which nodes have a package of their own. A storybook is made an e-reader whatever
    // type the catalog gave it, while activities and school components get a package only as
    // e-reader or e-worksheet.
    switch (section) {
        case Section::Level:
        case Section::Unit:
        case Section::SchoolLesson: n.hasPackage = true; break;
        case Section::Storybook: n.type = EREADER; n.hasPackage = true; break;
        case Section::Activity:
        case Section::SchoolComponent: n.hasPackage = n.type == EREADER || n.type == EWORKSHEET; break;
        case Section::SchoolRoot: n.hasPackage = false; break;
    }
    // Has to follow the switch, which may just have changed the type: a storybook without pages is
    // rejected here.
    if (n.type == EREADER && n.pages.empty()) return fail("e-reader " + std::to_string(n.id) + " has no \"pages\"");
    if (n.type == EWORKSHEET && n.worksheetPages.empty())
        return fail("e-worksheet " + std::to_string(n.id) + " has no \"worksheet_pages\"");
    if (n.type == VIDEO && n.video.empty()) return fail("video " + std::to_string(n.id) + " has no \"video\"");

    const std::int64_t id = n.id;
    // The node is stored before its children are read, because each child adds itself to its
    // parent's entry. Children therefore keep the order of the catalog.
    nodes_[id] = n;
    if (parent) nodes_[parent].children.push_back(id);

    // Sections without a child key end the descent; a "units" or "activities" array inside them is
    // ignored.
    const char* childKey = section == Section::Level ? "units"
                           : section == Section::Unit ? "activities"
                           : section == Section::SchoolLesson ? "components"
                                                              : nullptr;
    if (childKey) {
        Section childSection = section == Section::Level  ? Section::Unit
                               : section == Section::Unit ? Section::Activity
                                                          : Section::SchoolComponent;
        if (auto it = j.find(childKey); it != j.end()) {
            if (!it->is_array()) return fail(std::string("\"") + childKey + "\" is not an array");
            // A unit without a type becomes a folder. Activities and school components get 0 and
            // so must name their type.
            for (const auto& c : *it)
                if (!readNode(c, childSection, id, childSection == Section::Unit ? FOLDER : 0)) return false;
        }
    }
    return true;
}

// Nothing is cleared at the start or undone on failure, so the catalog is complete only after
// true, and each object is meant for one load.
bool Catalog::load(const std::string& dir) {
    folder_ = dir;
    auto text = engine::files::readText(engine::files::join(dir, "catalog.json"));
    if (!text) return fail("cannot read " + engine::files::join(dir, "catalog.json"));
    // With exceptions turned off, malformed text gives a discarded value. That is no object
    // either, so the next check covers both cases.
    Json root = Json::parse(*text, nullptr, false);
    if (!root.is_object()) return fail("catalog.json is not a JSON object");

    // Read first because nodes and assignments without a time of their own fall back to it.
    defaultTime_ = str(root, "updated", defaultTime_);
    if (auto app = root.find("app"); app != root.end() && app->is_object()) {
        appVersion_ = str(*app, "app_version", appVersion_);
        requireUpdate_ = flag(*app, "require_update", false);
    }
    if (auto g = root.find("global_package"); g != root.end() && g->is_object()) {
        global_ = {num(*g, "id"), static_cast<int>(num(*g, "version", 1))};
        if (auto f = g->find("folders"); f != g->end() && f->is_array())
            for (const auto& e : *f) {
                std::string from = str(e, "from"), to = str(e, "to");
                if (!safeRelative(from) || !safeRelative(to)) return fail("a bad global package folder");
                globalFolders_.emplace_back(from, to);
            }
    }
    if (auto c = root.find("storybook_covers"); c != root.end() && c->is_object())
        covers_ = {num(*c, "id"), static_cast<int>(num(*c, "version", 1))};
    // A missing section or id leaves no positive id and fails here, so both shared packages are
    // compulsory.
    if (global_.id <= 0 || covers_.id <= 0 || global_.id == covers_.id)
        return fail("\"global_package\" and \"storybook_covers\" need distinct positive ids");

    if (auto w = root.find("words"); w != root.end() && w->is_array())
        for (const auto& e : *w) {
            // The picture and the sound are both required, since safeRelative refuses an empty
            // path.
            Word word{num(e, "id"), str(e, "word"), str(e, "picture"), str(e, "sound")};
            if (word.id <= 0 || word.word.empty() || !safeRelative(word.picture) || !safeRelative(word.sound))
                return fail("a bad word entry");
            if (words_.count(word.id)) return fail("word id " + std::to_string(word.id) + " used twice");
            words_[word.id] = word;
        }

    // Ids of the shared packages share the node id space, so no node may take them.
    nodes_[global_.id];
    // Indexing inserts an empty entry for each shared id, which readNode's duplicate check then
    // finds.
    nodes_[covers_.id];
    if (auto l = root.find("levels"); l != root.end() && l->is_array())
        for (const auto& e : *l) {
            if (!readNode(e, Section::Level, 0, FOLDER)) return false;
            // Re-reading the id is enough, as readNode has already accepted it. The list keeps the
            // catalog's order of top nodes.
            levels_.push_back(num(e, "id"));
        }
    if (auto s = root.find("storybooks"); s != root.end() && s->is_array())
        for (const auto& e : *s) {
            if (!readNode(e, Section::Storybook, 0, EREADER)) return false;
            storybooks_.push_back(num(e, "id"));
        }
    if (auto school = root.find("school"); school != root.end() && school->is_object()) {
        if (auto r = school->find("root"); r != school->end()) {
            if (!readNode(*r, Section::SchoolRoot, 0, FOLDER)) return false;
            schoolRoot_ = num(*r, "id");
        }
        if (auto ls = school->find("lessons"); ls != school->end() && ls->is_array())
            for (const auto& e : *ls) {
                if (!readNode(e, Section::SchoolLesson, 0, FOLDER)) return false;
                schoolLessons_.push_back(num(e, "id"));
            }
    }
    // The placeholders go once all nodes are read, so node() does not find them and later passes
    // see only real nodes.
    nodes_.erase(global_.id);
    nodes_.erase(covers_.id);

    // After this pass, word() finds an entry for every word id a node lists.
    for (const auto& [id, n] : nodes_)
        for (auto w : n.words)
            if (!words_.count(w)) return fail("node " + std::to_string(id) + " names unknown word " + std::to_string(w));

    // The class of a student cannot be checked yet, as classes are read next; that happens after
    // the accounts.
    if (auto s = root.find("students"); s != root.end() && s->is_array())
        for (const auto& e : *s) students_.push_back({num(e, "id"), str(e, "name"), num(e, "class")});
    if (auto c = root.find("classes"); c != root.end() && c->is_array())
        for (const auto& e : *c) classes_.push_back({num(e, "id"), str(e, "name"), str(e, "staff")});
    if (auto a = root.find("assignments"); a != root.end() && a->is_array())
        for (const auto& e : *a) assignments_.push_back({num(e, "class"), num(e, "lesson"), str(e, "at", defaultTime_)});
    // Holds the account names seen so far; insert reports false for a repeated one, which fails
    // the load.
    std::set<std::string> names;
    if (auto a = root.find("accounts"); a != root.end() && a->is_array())
        for (const auto& e : *a) {
            Account acc;
            acc.account = str(e, "account");
            acc.password = str(e, "password");
            acc.userType = static_cast<int>(num(e, "type", UT_PARENT));
            acc.name = str(e, "name", acc.account);
            acc.countryId = num(e, "country_id", 1);
            acc.studentId = num(e, "student");
            acc.phone = str(e, "phone");
            acc.inactive = flag(e, "inactive", false);
            acc.accessLimit = static_cast<int>(num(e, "access_limit", 0));
            acc.busyElsewhere = flag(e, "busy_elsewhere", false);
            if (acc.account.empty() || acc.password.empty() || !names.insert(acc.account).second)
                return fail("a bad or repeated account");
            // Parents and students need a known student, so the students must be read before the
            // accounts. Other user types may leave it out.
            if ((acc.userType == UT_PARENT || acc.userType == UT_STUDENT) && !student(acc.studentId))
                return fail("account " + acc.account + " names no known student");
            accounts_.push_back(acc);
        }
    // Both lists are complete by now, so their order in the JSON does not matter.
    for (const auto& s : students_)
        if (!schoolClass(s.classId)) return fail("student " + std::to_string(s.id) + " names no known class");
    // The lesson must be a top school lesson: the id of a unit or of a school component is found
    // by node() but still rejected.
    for (const auto& a : assignments_) {
        const Node* lesson = node(a.lessonId);
        if (!schoolClass(a.classId) || !lesson || lesson->section != Section::SchoolLesson)
            return fail("an assignment names an unknown class or lesson");
    }
    return true;
}

const Node* Catalog::node(std::int64_t id) const {
    auto it = nodes_.find(id);
    return it == nodes_.end() ? nullptr : &it->second;
}

const Word* Catalog::word(std::int64_t id) const {
    auto it = words_.find(id);
    return it == words_.end() ? nullptr : &it->second;
}

// Searches in catalog order, so the first entry wins if an id appears twice.
const Student* Catalog::student(std::int64_t id) const {
    for (const auto& s : students_)
        if (s.id == id) return &s;
    return nullptr;
}

const SchoolClass* Catalog::schoolClass(std::int64_t id) const {
    for (const auto& c : classes_)
        if (c.id == id) return &c;
    return nullptr;
}

// The two shared packages come first, then each node marked by readNode as having a package.
// Disabled nodes are included, because only hasPackage is looked at.
std::vector<std::int64_t> Catalog::packageIds() const {
    std::vector<std::int64_t> ids{global_.id, covers_.id};
    for (const auto& [id, n] : nodes_)
        if (n.hasPackage) ids.push_back(id);
    return ids;
}

}  // namespace devserver
