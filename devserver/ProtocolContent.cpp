// e_lumora_app.php (visitors) and the content actions of the two role scripts.
#include <filesystem>
#include <set>

#include "devserver/Crypto.h"
#include "devserver/Protocol.h"
#include "engine/core/Log.h"

namespace devserver {

namespace {

// Success envelope: HTTP 200 with the code as text. The data is moved in, so callers can build a
// large list and hand it over without a copy.
Reply ok(Json data) { return {200, Json{{"code", codes::OK}, {"data", std::move(data)}}}; }
// The HTTP status stays 200 unless the caller passes another. Refusals such as "not found" or "not
// allowed" travel in the envelope, while malformed requests pass 400.
Reply fail(int code, const std::string& en, int status = 200) { return {status, failure(code, en)}; }
// Meant for use once m.failed() is true, because the answer's text is the problem that m recorded.
Reply badRequest(const Members& m) { return fail(codes::BAD_REQUEST, m.problem(), 400); }

// role() sends the actions named here to worksheetAction(). A worksheet action left out of this
// set would fall through to roleContent() and be answered as unknown. The set is built once, on
// the first call, and the language makes that step thread-safe.
const std::set<std::string>& worksheetActions() {
    static const std::set<std::string> names = {
        "get_worksheet_file_upload_entry", "on_file_uploaded", "complete_uploaded_worksheet_file_info",
        "redo_worksheet", "get_student_submited_worksheet_list", "get_user_file_download_entry",
        "get_childs_file_download_entry", "mark_student_worksheet"};
    return names;
}

// The two worksheet operations that the app selects by "key" instead of "action".
const std::set<std::string>& worksheetKeys() {
    // Consulted when a request has no "action". Any other key is refused before the token is
    // looked at.
    static const std::set<std::string> names = {"get_worksheet_app_file_download_entries", "set_new_worksheets_as_read"};
    return names;
}

}  // namespace

// The base record that the other lists start from. "file_list" and "resource_list" go out empty
// here, and callers fill them where they apply.
Json Protocol::nodeRecord(const Node& n) {
    Json r;
    r["id"] = n.id;
    // A node without a parent (id 0) goes out with an empty text, not with the number 0.
    r["parent_node_id"] = n.parent ? Json(n.parent) : Json("");
    r["type"] = n.type;
    r["name"] = n.name;
    auto v = versions_.find(n.id);
    // The address needs both a package and an entry in versions_; otherwise it is an empty text.
    // The version is part of the file name, so a new version also gives a new address.
    r["url"] = n.hasPackage && v != versions_.end() ? baseUrl_ + "/files/packages/" + Packages::fileName(n.id, v->second)
                                                     : std::string();
    // The entry in versions_ wins over the catalog's number, which keeps this field in step with
    // the version inside "url".
    r["version"] = v != versions_.end() ? v->second : n.version;
    r["file_list"] = Json::array();
    r["resource_list"] = Json::array();
    r["last_update_time"] = n.updated;
    if (n.section == Section::Unit) r["is_disabled"] = n.disabled;
    return r;
}

// Nodes in list order, each naming the one before it, as the app's e-reader lists expect.
Json Protocol::chained(const std::vector<std::int64_t>& ids) {
    // The ids 5, 7, 9 go out with the parents "", 5, 7. An id that the catalog doesn't know is
    // skipped without breaking the chain: if 7 were unknown, 9 would name 5. The real parent id
    // from nodeRecord() is overwritten.
    Json out = Json::array();
    Json previous = "";
    for (auto id : ids) {
        const Node* n = catalog_.node(id);
        if (!n) continue;
        Json r = nodeRecord(*n);
        r["parent_node_id"] = previous;
        previous = n->id;
        out.push_back(std::move(r));
    }
    return out;
}

// "found" is set on every path and tells an unknown level from one that has no matching units,
// since both give an empty array. Callers must test it before they use the result.
Json Protocol::levelUnits(std::int64_t levelId, bool freeOnly, bool& found) {
    Json out = Json::array();
    const Node* level = catalog_.node(levelId);
    found = level && level->section == Section::Level;
    if (!found) return out;
    for (auto c : level->children)
        if (const Node* u = catalog_.node(c); u && (!freeOnly || u->free)) out.push_back(nodeRecord(*u));
    return out;
}

Json Protocol::unitActivities(std::int64_t unitId, bool freeOnly, bool& found) {
    Json out = Json::array();
    const Node* unit = catalog_.node(unitId);
    // With freeOnly, a unit that isn't free counts as not found, so a visitor gets the same answer
    // as for an id that doesn't exist.
    found = unit && unit->section == Section::Unit && (!freeOnly || unit->free);
    if (!found) return out;
    for (auto c : unit->children)
        if (const Node* a = catalog_.node(c); a && (!freeOnly || a->free)) out.push_back(nodeRecord(*a));
    return out;
}

Json Protocol::freeStorybooks() {
    std::vector<std::int64_t> rows[2];
    // Row 2 goes to the second list and any other row value to the first. The lists are chained
    // separately below, so each starts with an empty parent.
    for (auto id : catalog_.storybooks())
        if (const Node* b = catalog_.node(id); b && b->free) rows[b->row == 2 ? 1 : 0].push_back(id);
    const auto& covers = catalog_.storybookCovers();
    // count() is tested first because operator[] on a missing id would insert a 0. Without an
    // entry the catalog's own version is used.
    int version = versions_.count(covers.id) ? versions_[covers.id] : covers.version;
    return Json{{"url", baseUrl_ + "/files/packages/" + Packages::fileName(covers.id, version)},
                {"version", version},
                {"list1", chained(rows[0])},
                {"list2", chained(rows[1])}};
}

// The address is built from the node id and the extension of the video's file name, so id 12 with
// "intro.mp4" ends in "/files/videos/12.mp4". Callers check beforehand that the node has a video
// and that the user may see it.
Json Protocol::videoInfo(const Node& n) {
    return Json{{"node_id", n.id},
                {"url", baseUrl_ + "/files/videos/" + std::to_string(n.id) + std::filesystem::path(n.video).extension().string()},
                {"name", n.name}};
}

Reply Protocol::anonymous(Members& m, const Json& body) {
    (void)body;
    auto action = m.text("action");
    // Values read through m may be dereferenced only after this test. Each operation below follows
    // the same order: read its members, test failed() once, then use them.
    if (m.failed()) return badRequest(m);
    const std::string& a = *action;
    if (a == "get_global_pack_info") {
        const auto& g = catalog_.globalPackage();
        return ok(Json{{"url", baseUrl_ + "/files/packages/" + Packages::fileName(g.id, versions_[g.id])},
                       {"version", versions_[g.id]}});
    }
    if (a == "get_levels") {
        Json out = Json::array();
        for (auto id : catalog_.levels()) out.push_back(nodeRecord(*catalog_.node(id)));
        return ok(out);
    }
    if (a == "get_free_units") {
        auto level = m.integer("level_id");
        if (m.failed()) return badRequest(m);
        bool found = false;
        Json out = levelUnits(*level, true, found);
        // An unknown level is a well-formed request, so it is answered with HTTP 200 and an error
        // code, unlike the 400 for a missing or malformed "level_id".
        return found ? ok(out) : fail(codes::NOT_FOUND, "Not found.");
    }
    if (a == "get_free_activities") {
        auto unit = m.integer("id");
        if (m.failed()) return badRequest(m);
        bool found = false;
        Json out = unitActivities(*unit, true, found);
        return found ? ok(out) : fail(codes::NOT_FOUND, "Not found.");
    }
    if (a == "get_e_reader_list") return ok(freeStorybooks());
    if (a == "get_free_video_info") {
        auto id = m.integer("id");
        if (m.failed()) return badRequest(m);
        const Node* n = catalog_.node(*id);
        // Existence is tested before access: a node without a video is "not found", and one with a
        // video that isn't free is "not allowed".
        if (!n || n->video.empty()) return fail(codes::NOT_FOUND, "Not found.");
        if (!n->free) return fail(codes::NOT_ALLOWED, "Not allowed for this account.");
        return ok(videoInfo(*n));
    }
    if (a == "get_country_and_city_list") {
        return ok(Json::array({Json{{"id", 1}, {"name", "Hong Kong"}, {"city_list", Json::array({Json{{"id", 11}, {"name", "Kowloon"}}})}},
                               Json{{"id", 9}, {"name", "India"}, {"city_list", Json::array({Json{{"id", 91}, {"name", "Mumbai"}}})}}}));
    }
    if (a == "get_school_list_by_city") {
        auto city = m.integer("id");
        if (m.failed()) return badRequest(m);
        Json out = Json::array();
        // 11 and 91 are the city ids handed out by "get_country_and_city_list". Any other city
        // gives an empty list, not an error.
        if (*city == 11 || *city == 91) out.push_back(Json{{"id", 1}, {"name", "Lumora Demo School"}});
        return ok(out);
    }
    if (a == "create_guest") return ok(Json::array());
    if (a == "daily_login") {
        auto id = m.integer("id");
        auto password = m.text("password");
        if (m.failed()) return badRequest(m);
        (void)id;
        // Accepts exactly 32 lower-case hex digits; the same digits in upper case are refused.
        // Only the form is tested: the password is not compared with an account, and nothing is
        // stored.
        if (password->size() != 32 || password->find_first_not_of("0123456789abcdef") != std::string::npos)
            return fail(codes::BAD_REQUEST, "Member \"password\" must be an MD5 text.", 400);
        return ok(Json::array());
    }
    return fail(codes::UNKNOWN_ACTION, "Unknown operation.", 400);
}

// The gate for logged-in users. It settles the operation's name, then the token, the session, the
// user and the match of script and user type, and only then dispatches. The handlers it calls rely
// on that order and don't check the session again.
Reply Protocol::role(const std::string& script, const Json& body) {
    Members m(body);
    // Both members are optional here, since a request names its operation by one or the other.
    // When both are present, "action" wins.
    auto action = m.text("action", false);
    auto key = m.text("key", false);
    if (m.failed()) return badRequest(m);
    if (!action && !(key && worksheetKeys().count(*key))) {
        if (key) return fail(codes::UNKNOWN_ACTION, "Unknown operation.", 400);
        return fail(codes::BAD_REQUEST, "Missing member \"action\".", 400);
    }
    // Tested apart from the read below, so that a request without a token gets the "log in again"
    // code and not a 400 for a missing member.
    if (!m.has("access_token")) return fail(codes::INVALID_TOKEN, "Please log in again.");
    auto token = m.text("access_token");
    if (m.failed()) return badRequest(m);
    // Sessions are found by the SHA-256 of the token, so the token has to be hashed in the same
    // way wherever this table is read or written.
    Statement s(db_, "SELECT user_id, expires_at FROM sessions WHERE token_hash = ?1");
    s.bind(1, sha256Hex(*token));
    if (!s.step()) return fail(codes::INVALID_TOKEN, "Please log in again.");
    // A session ends at the very second in expires_at: with 1000 stored, it works at 999 and has
    // expired at 1000.
    if (s.integer(1) <= now()) return fail(codes::EXPIRED_TOKEN, "Your session has expired. Please log in again.");
    auto user = userById(s.integer(0));
    // Covers a session whose user row can't be found; the app is told to log in again.
    if (!user) return fail(codes::INVALID_TOKEN, "Please log in again.");
    const bool staffScript = script == "e_lumora_app_staff.php";
    // Refuses both mismatches: staff on another script, and anyone else on the staff script.
    if (staffScript != (user->type == UT_STAFF)) return fail(codes::NOT_ALLOWED, "Not allowed for this account.");

    // Without an action, the key is known to be one of worksheetKeys(), because other requests
    // were turned away above.
    if (!action) return worksheetAction(*key, *user, m);
    // Ends the session of the token in this request; the user's sessions under other tokens stay.
    if (*action == "logout") {
        Statement del(db_, "DELETE FROM sessions WHERE token_hash = ?1");
        del.bind(1, sha256Hex(*token)).run();
        return ok(true);
    }
    if (worksheetActions().count(*action)) return worksheetAction(*action, *user, m);
    return roleContent(*action, *user, m);
}

// False for an unknown class too, so callers give the same refusal for a class that doesn't exist
// and for a colleague's. It also implies that the user is staff, which lets callers skip a
// separate test.
bool Protocol::staffOwnsClass(const User& user, std::int64_t classId) const {
    const SchoolClass* c = catalog_.schoolClass(classId);
    return user.type == UT_STAFF && c && c->staffAccount == user.account;
}

// An assignment hangs on a class lesson, not on the lesson itself, hence the join. An empty result
// means that the lesson isn't assigned to this student.
std::optional<std::int64_t> Protocol::nodeAssignFor(std::int64_t studentId, std::int64_t lessonId) {
    Statement s(db_,
                "SELECT na.id FROM node_assigns na JOIN class_lessons cl ON cl.id = na.class_lesson_id "
                "WHERE na.student_id = ?1 AND cl.lesson_id = ?2");
    s.bind(1, studentId).bind(2, lessonId);
    if (s.step()) return s.integer(0);
    return std::nullopt;
}

// One entry per uploaded page, in page order, or an empty array when there is none. The column
// file_index goes out as "worksheet_index".
Json Protocol::submissions(std::int64_t nodeAssignId, std::int64_t worksheetId) {
    Json out = Json::array();
    Statement s(db_,
                "SELECT id, remote_file_id, file_index, mark FROM worksheet_files "
                "WHERE node_assign_id = ?1 AND worksheet_node_id = ?2 ORDER BY file_index");
    s.bind(1, nodeAssignId).bind(2, worksheetId);
    while (s.step())
        out.push_back(Json{{"id", s.integer(0)},
                           {"remote_file_id", s.integer(1)},
                           {"worksheet_index", s.integer(2)},
                           {"mark", s.integer(3)}});
    return out;
}

Json Protocol::schoolNodeRecord(const Node& n, const User& user) {
    Json r = nodeRecord(n);
    // Submissions belong to one student, so staff keep the empty "file_list". The worksheet's
    // parent is the lesson, which is what the assignment is looked up by.
    if (n.type == EWORKSHEET && user.type != UT_STAFF && n.parent) {
        if (auto na = nodeAssignFor(user.studentId, n.parent)) r["file_list"] = submissions(*na, n.id);
    }
    return r;
}

// Builds one flat list: the school root, then the lessons, then the components of those lessons.
// Staff get every lesson with an "assigned" flag; other users get only the lessons assigned to
// their student. "allowed" turns false only when staff name a class that isn't theirs, and classId
// has no effect for other users.
Json Protocol::schoolLessons(const User& user, std::optional<std::int64_t> classId, bool& allowed) {
    allowed = true;
    Json out = Json::array();
    const Node* root = catalog_.node(catalog_.schoolRoot());
    if (!root) return out;
    out.push_back(nodeRecord(*root));

    struct Row {
        const Node* lesson;
        Json extra;
    };
    std::vector<Row> rows;
    if (user.type == UT_STAFF) {
        if (classId && !staffOwnsClass(user, *classId)) {
            allowed = false;
            return Json::array();
        }
        for (auto id : catalog_.schoolLessons()) {
            // With a class, any row means assigned. Without one, the query returns each class that
            // has the lesson, and a row counts only if this user owns that class; a lesson given
            // only to a colleague's class stays unassigned.
            Statement s(db_,
                        classId ? "SELECT 1 FROM class_lessons WHERE lesson_id = ?1 AND class_id = ?2"
                                : "SELECT class_id FROM class_lessons WHERE lesson_id = ?1");
            s.bind(1, id);
            // The second parameter exists only in the query with a class, so it is bound only
            // then.
            if (classId) s.bind(2, *classId);
            bool assigned = false;
            while (s.step())
                if (classId || staffOwnsClass(user, s.integer(0))) assigned = true;
            rows.push_back({catalog_.node(id), Json{{"assigned", assigned}}});
        }
    } else {
        for (auto id : catalog_.schoolLessons()) {
            Statement s(db_,
                        "SELECT na.id, cl.assigned_at FROM node_assigns na JOIN class_lessons cl "
                        "ON cl.id = na.class_lesson_id WHERE na.student_id = ?1 AND cl.lesson_id = ?2");
            s.bind(1, user.studentId).bind(2, id);
            // A lesson without an assignment gets no row, which also keeps its components out of
            // the list below.
            if (s.step())
                rows.push_back({catalog_.node(id), Json{{"assign_id", s.integer(0)}, {"last_update_time", s.text(1)}}});
        }
    }
    // The chain starts at the root, not at an empty text as in chained(). With root 100 and
    // lessons 101 and 102, the parents are 100 and 101.
    Json previous = root->id;
    for (const auto& row : rows) {
        Json r = nodeRecord(*row.lesson);
        r["parent_node_id"] = previous;
        // Runs after nodeRecord() because it may replace fields: for a student, "last_update_time"
        // becomes the time of assignment in place of the node's own.
        for (auto& [k, v] : row.extra.items()) r[k] = v;
        previous = row.lesson->id;
        out.push_back(std::move(r));
    }
    // A second pass, so that all lessons precede all components. Components keep their real parent
    // id, which ties them to their lesson.
    for (const auto& row : rows)
        for (auto c : row.lesson->children)
            if (const Node* comp = catalog_.node(c)) out.push_back(schoolNodeRecord(*comp, user));
    return out;
}

// Usage and index are read from the names of the package's files. Types other than e-readers and
// worksheets get an empty list.
Json Protocol::resourceList(const Node& n) {
    Json out = Json::array();
    if (n.type != EREADER && n.type != EWORKSHEET) return out;
    for (const auto& e : packages_.entries(n.id, 0)) {
        auto underscore = e.name.find('_');
        auto dot = e.name.find('.');
        if (underscore == std::string::npos || dot == std::string::npos) continue;
        // For "3_12.png" the underscore is at 1 and the dot at 4, so the usage is 3 and the index
        // is the two characters from position 2, 12.
        out.push_back(Json{{"file_name", e.name},
                           {"file_usage", std::stoi(e.name.substr(0, underscore))},
                           {"file_index", std::stoi(e.name.substr(underscore + 1, dot - underscore - 1))}});
    }
    return out;
}

// Runs after role() has checked the session and the script, but both user types arrive here. Each
// action that is for staff must therefore refuse others itself.
Reply Protocol::roleContent(const std::string& action, const User& user, Members& m) {
    const bool staff = user.type == UT_STAFF;
    if (action == "active_account") {
        Statement s(db_, "UPDATE users SET active = 1 WHERE id = ?1");
        s.bind(1, user.id).run();
        engine::log("devserver: " + user.account + " activated");
        return ok(true);
    }
    if (action == "get_school_lessons_list") {
        // Optional: without it, staff see a lesson as assigned if any of their classes has it.
        auto classId = m.integer("class_id", false);
        if (m.failed()) return badRequest(m);
        bool allowed = true;
        Json out = schoolLessons(user, classId, allowed);
        return allowed ? ok(out) : fail(codes::NOT_ALLOWED, "Not allowed for this account.");
    }
    if (action == "get_school_lesson_node" || action == "get_component_node_details") {
        auto id = m.integer("id");
        if (m.failed()) return badRequest(m);
        const Node* n = catalog_.node(*id);
        if (!n) return fail(codes::NOT_FOUND, "Not found.");
        // Only school components can carry a student's submissions; other nodes get the plain
        // record.
        Json r = n->section == Section::SchoolComponent ? schoolNodeRecord(*n, user) : nodeRecord(*n);
        if (action == "get_component_node_details") r["resource_list"] = resourceList(*n);
        return ok(r);
    }
    // All storybooks in a single chain, whereas visitors get the free ones split into two.
    if (action == "get_e_reader_list") return ok(chained(catalog_.storybooks()));
    if (action == "get_all_class_list") {
        if (!staff) return fail(codes::NOT_ALLOWED, "Not allowed for this account.");
        Json out = Json::array();
        for (const auto& c : catalog_.classes())
            if (c.staffAccount == user.account) out.push_back(Json{{"id", c.id}, {"name", c.name}});
        return ok(out);
    }
    if (action == "get_worksheet_student_list") {
        auto classId = m.integer("class_id");
        auto lessonId = m.integer("node_id");
        auto worksheetId = m.integer("worksheet_node_id");
        if (m.failed()) return badRequest(m);
        if (!staffOwnsClass(user, *classId)) return fail(codes::NOT_ALLOWED, "Not allowed for this account.");
        Json out = Json::array();
        // EXISTS keeps one row per student however many pages were uploaded, and leaves out
        // students who have uploaded none for this worksheet.
        Statement s(db_,
                    "SELECT na.id, na.student_id FROM node_assigns na JOIN class_lessons cl ON cl.id = na.class_lesson_id "
                    "WHERE cl.class_id = ?1 AND cl.lesson_id = ?2 AND EXISTS (SELECT 1 FROM worksheet_files wf "
                    "WHERE wf.node_assign_id = na.id AND wf.worksheet_node_id = ?3) ORDER BY na.student_id");
        s.bind(1, *classId).bind(2, *lessonId).bind(3, *worksheetId);
        while (s.step()) {
            const Student* st = catalog_.student(s.integer(1));
            out.push_back(Json{{"id", s.integer(1)}, {"name", st ? st->name : std::string()}, {"node_assign_id", s.integer(0)}});
        }
        return ok(out);
    }
    if (action == "assign_lesson") {
        auto lessonId = m.integer("node_id");
        auto classId = m.integer("class_id");
        if (m.failed()) return badRequest(m);
        if (!staffOwnsClass(user, *classId)) return fail(codes::NOT_ALLOWED, "Not allowed for this account.");
        const Node* lesson = catalog_.node(*lessonId);
        if (!lesson || lesson->section != Section::SchoolLesson) return fail(codes::NOT_FOUND, "Not found.");
        // The class's lesson and its students' assignments are committed together, so that a class
        // is not left with only some of its students assigned.
        Transaction tx(db_);
        // OR IGNORE skips a row that conflicts with a unique key instead of failing the statement.
        Statement ins(db_, "INSERT OR IGNORE INTO class_lessons(class_id, lesson_id, assigned_at) VALUES(?1, ?2, ?3)");
        ins.bind(1, *classId).bind(2, *lessonId).bind(3, timeText(now())).run();
        for (const auto& st : catalog_.students()) {
            if (st.classId != *classId) continue;
            // The class lesson's id is looked up by class and lesson, not taken from the insert
            // above, because an ignored insert yields no new id.
            Statement na(db_,
                         "INSERT OR IGNORE INTO node_assigns(class_lesson_id, student_id) "
                         "SELECT id, ?3 FROM class_lessons WHERE class_id = ?1 AND lesson_id = ?2");
            na.bind(1, *classId).bind(2, *lessonId).bind(3, st.id).run();
        }
        if (!tx.commit()) return fail(codes::SERVER_ERROR, "Something went wrong on the server.", 500);
        // Built by hand because ok() sends the general success code, while the app tests this one
        // separately.
        return {200, Json{{"code", codes::LESSON_ASSIGNED}, {"data", true}}};
    }
    if (action == "get_video_info") {
        auto id = m.integer("id");
        if (m.failed()) return badRequest(m);
        const Node* n = catalog_.node(*id);
        if (!n || n->video.empty()) return fail(codes::NOT_FOUND, "Not found.");
        // No test for free content here, unlike the visitors' version: a logged-in user may see
        // any video.
        return ok(videoInfo(*n));
    }
    if (action == "get_units") {
        auto level = m.integer("level_id");
        if (m.failed()) return badRequest(m);
        bool found = false;
        Json out = levelUnits(*level, false, found);
        return found ? ok(out) : fail(codes::NOT_FOUND, "Not found.");
    }
    if (action == "get_activities") {
        auto unit = m.integer("id");
        if (m.failed()) return badRequest(m);
        bool found = false;
        Json out = unitActivities(*unit, false, found);
        return found ? ok(out) : fail(codes::NOT_FOUND, "Not found.");
    }
    if (action == "get_section_list") {
        return ok(Json::array({Json{{"id", 1}, {"name", "eReader"}},
                               Json{{"id", 2}, {"name", "School Assignment"}},
                               Json{{"id", 3}, {"name", "Assign Lesson"}}}));
    }
    if (action == "set_node_score") {
        auto id = m.integer("id");
        // The score must be present and valid, but it isn't stored; the answer confirms only that
        // the node exists.
        auto score = m.integer("score");
        if (m.failed()) return badRequest(m);
        (void)score;
        if (!catalog_.node(*id)) return fail(codes::NOT_FOUND, "Not found.");
        return ok(true);
    }
    if (action == "get_portrait_entry") {
        // A second reader for the nested object. The prefix makes its problem texts name the full
        // path, such as "data.user_id".
        Members data(m.object("data"), "data.");
        data.integer("user_id");
        data.integer("user_type_id");
        data.integer("remote_file_id");
        // Problems of the outer body are reported before those inside "data". Malformed requests
        // get their 400 before the staff test, whoever sends them.
        if (m.failed() || data.failed()) return fail(codes::BAD_REQUEST, m.failed() ? m.problem() : data.problem(), 400);
        if (!staff) return fail(codes::NOT_ALLOWED, "Not allowed for this account.");
        // No portraits are kept: the answer without "data".
        return {200, Json{{"code", codes::NO_PORTRAIT}}};
    }
    return fail(codes::UNKNOWN_ACTION, "Unknown operation.", 400);
}

}  // namespace devserver
