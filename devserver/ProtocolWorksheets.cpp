// The e-worksheet operations of the role scripts: the four upload steps, the submitted-page list,
// page downloads, marks. Where the app tests success by the absence of "code", success carries no
// "code" and every failure does.
#include "devserver/Crypto.h"
#include "devserver/Protocol.h"
#include "engine/core/Log.h"

namespace devserver {

namespace {

Reply fail(int code, const std::string& en, int status = 200) { return {status, failure(code, en)}; }
Reply noCode(Json data) { return {200, Json{{"data", std::move(data)}}}; }
// The data is a bare file id after on_file_uploaded and an object with worksheet_file_id after a
// page is handed in.
Reply stepDone(Json data) { return {200, Json{{"code", codes::UPLOAD_STEP_DONE}, {"data", std::move(data)}}}; }
Reply notAllowed() { return fail(codes::NOT_ALLOWED, "Not allowed for this account."); }

// The one usage value taken here. Another value is a bad request when confirming an upload and
// "not found" when asking for a download.
constexpr int FILE_USAGE_SUBMITTED_PAGE = 6;
constexpr int EXTENSION_PNG = 4;

}  // namespace

// Runs the branch whose name matches the action. A page passes through several calls: the entry
// step inserts a file in state 0, on_file_uploaded needs a state other than 0 and sets 2, and the
// hand-in step links a file in state 2 to a worksheet page. Only then can it be listed, downloaded
// and marked.
Reply Protocol::worksheetAction(const std::string& action, const User& user, Members& m) {
    const bool staff = user.type == UT_STAFF;
    // The submitted-page list has its ids at the top level of the request, so "data" is optional
    // for that action and required for the others.
    Members data(m.object("data", action != "get_student_submited_worksheet_list"), "data.");
    // Builds the reply from whichever reader failed, the outer one first. It is to be called only
    // after a failure has been seen.
    auto bad = [&] { return fail(codes::BAD_REQUEST, m.failed() ? m.problem() : data.problem(), 400); };
    if (m.failed()) return bad();

    if (action == "get_worksheet_file_upload_entry") {
        auto size = data.integer("file_size");
        if (data.failed()) return bad();
        // The declared size must be at least 1, and a size exactly at the limit still passes.
        if (*size <= 0 || *size > options_.uploadLimitBytes) return fail(codes::TOO_LARGE, "The request is too large.");
        // The address and the stored name are two different secrets: knowing where a page can be
        // fetched does not let anyone overwrite it.
        std::string token = randomHex(32), name = randomHex(16) + ".png";
        // A full name is 32 hex digits from 16 bytes plus the four characters of ".png", 36 in
        // all. Another length shows that randomHex came up short, and nothing is stored then.
        if (token.empty() || name.size() != 36) return fail(codes::SERVER_ERROR, "Something went wrong on the server.", 500);
        Statement s(db_,
                    "INSERT INTO files(upload_token, file_name, user_id, declared_size, state, created_at) "
                    "VALUES(?1, ?2, ?3, ?4, 0, ?5)");
        // The row keeps a hash of the upload token, while the plain token appears only in the URL
        // returned below. State 0 means that no upload has been seen yet.
        s.bind(1, sha256Hex(token)).bind(2, name).bind(3, user.id).bind(4, *size).bind(5, now());
        if (!s.run()) return fail(codes::SERVER_ERROR, "Something went wrong on the server.", 500);
        return noCode(Json{{"url", baseUrl_ + "/upload/" + token}, {"file_name", name}});
    }
    if (action == "on_file_uploaded") {
        auto usage = data.integer("file_usage_type");
        auto extension = data.integer("extension_id");
        auto name = data.text("file_name");
        if (data.failed()) return bad();
        if (*usage != FILE_USAGE_SUBMITTED_PAGE || *extension != EXTENSION_PNG)
            return fail(codes::BAD_REQUEST, "Only worksheet pages in PNG are taken.", 400);
        // The user id is part of the search, so another user's file name gets the same "not found"
        // as one that does not exist.
        Statement s(db_, "SELECT id, state FROM files WHERE file_name = ?1 AND user_id = ?2");
        s.bind(1, *name).bind(2, user.id);
        if (!s.step()) return fail(codes::NOT_FOUND, "Not found.");
        if (s.integer(1) == 0) return fail(codes::NOT_FOUND, "The file has not been uploaded.");
        const std::int64_t id = s.integer(0);
        // State 2 is what the hand-in and download queries ask for. Confirming the same file again
        // sets the same state and returns the same id.
        Statement up(db_, "UPDATE files SET state = 2 WHERE id = ?1");
        up.bind(1, id).run();
        return stepDone(id);
    }
    // Both actions store a page in the same way. redo_worksheet additionally demands that this
    // page was handed in before.
    if (action == "complete_uploaded_worksheet_file_info" || action == "redo_worksheet") {
        auto assignId = data.integer("assign_id");
        auto worksheetId = data.integer("worksheet_node_id");
        auto fileId = data.integer("remote_file_id");
        auto index = data.integer("file_index");
        if (data.failed()) return bad();
        if (staff) return notAllowed();
        // Ties the assignment to the caller's own student and fetches its lesson, which the next
        // check needs.
        Statement na(db_,
                     "SELECT cl.lesson_id FROM node_assigns na JOIN class_lessons cl ON cl.id = na.class_lesson_id "
                     "WHERE na.id = ?1 AND na.student_id = ?2");
        na.bind(1, *assignId).bind(2, user.studentId);
        if (!na.step()) return notAllowed();
        const Node* ws = catalog_.node(*worksheetId);
        // The worksheet must sit directly under the lesson of this assignment. Without the parent
        // test, a page could be filed under a worksheet of some other lesson.
        if (!ws || ws->type != EWORKSHEET || ws->parent != na.integer(0)) return fail(codes::NOT_FOUND, "Not found.");
        // Pages count from 1: a worksheet of three pages takes 1, 2 and 3 and refuses 0 and 4.
        if (*index < 1 || *index > static_cast<std::int64_t>(ws->worksheetPages.size()))
            return fail(codes::BAD_REQUEST, "Member \"data.file_index\" names no page of this worksheet.", 400);
        // The file must be the caller's own and already confirmed, so a guessed file id cannot be
        // handed in.
        Statement f(db_, "SELECT 1 FROM files WHERE id = ?1 AND user_id = ?2 AND state = 2");
        f.bind(1, *fileId).bind(2, user.id);
        if (!f.step()) return fail(codes::NOT_FOUND, "Not found.");
        const bool redo = action == "redo_worksheet";
        if (redo) {
            Statement prior(db_,
                            "SELECT 1 FROM worksheet_files WHERE node_assign_id = ?1 AND worksheet_node_id = ?2 "
                            "AND file_index = ?3");
            prior.bind(1, *assignId).bind(2, *worksheetId).bind(3, *index);
            if (!prior.step()) return fail(codes::NOT_FOUND, "Not found.");
        }
        // A page handed in again replaces the earlier one and waits for a new mark.
        Statement up(db_,
                     "INSERT INTO worksheet_files(node_assign_id, worksheet_node_id, file_index, remote_file_id, mark, "
                     "unread, submitted_at) VALUES(?1, ?2, ?3, ?4, 0, 0, ?5) "
                     "ON CONFLICT(node_assign_id, worksheet_node_id, file_index) DO UPDATE SET "
                     "remote_file_id = excluded.remote_file_id, mark = 0, unread = 0, submitted_at = excluded.submitted_at");
        up.bind(1, *assignId).bind(2, *worksheetId).bind(3, *index).bind(4, *fileId).bind(5, timeText(now()));
        if (!up.run()) return fail(codes::SERVER_ERROR, "Something went wrong on the server.", 500);
        // The id is read back by the page's key because the statement above may have updated an
        // existing row, which keeps its old id.
        Statement id(db_,
                     "SELECT id FROM worksheet_files WHERE node_assign_id = ?1 AND worksheet_node_id = ?2 AND file_index = ?3");
        id.bind(1, *assignId).bind(2, *worksheetId).bind(3, *index);
        return stepDone(Json{{"worksheet_file_id", id.step() ? id.integer(0) : 0}});
    }
    if (action == "get_student_submited_worksheet_list") {
        auto assignId = m.integer("node_assign_id");
        auto worksheetId = m.integer("worksheet_node_id");
        if (m.failed()) return bad();
        Statement s(db_,
                    "SELECT cl.class_id, na.student_id FROM node_assigns na JOIN class_lessons cl "
                    "ON cl.id = na.class_lesson_id WHERE na.id = ?1");
        s.bind(1, *assignId);
        if (!s.step()) return fail(codes::NOT_FOUND, "Not found.");
        // Staff are checked by the class of the assignment, other users by its student. The ids
        // come from the database, not from the request.
        if (staff ? !staffOwnsClass(user, s.integer(0)) : s.integer(1) != user.studentId) return notAllowed();
        return noCode(submissions(*assignId, *worksheetId));
    }
    if (action == "get_user_file_download_entry" || action == "get_childs_file_download_entry") {
        const bool staffEntry = action == "get_user_file_download_entry";
        // One operation under two names, the first for staff and the second for the other
        // accounts. Using the name meant for the other side is refused.
        if (staffEntry != staff) return notAllowed();
        std::optional<std::int64_t> child;
        if (!staffEntry) {
            child = m.integer("id");
            if (m.failed()) return bad();
            // This proves only that the caller named their own child. Whose page the file is gets
            // checked against its assignment further down.
            if (*child != user.studentId) return notAllowed();
        }
        auto usage = data.integer("file_usage_type");
        auto fileId = data.integer("remote_file_id");
        if (data.failed()) return bad();
        if (*usage != FILE_USAGE_SUBMITTED_PAGE) return fail(codes::NOT_FOUND, "Not found.");
        // A page is visible to the staff of the pupil's class and to the pupil's parent only.
        Statement s(db_,
                    "SELECT f.file_name, cl.class_id, na.student_id FROM files f "
                    "JOIN worksheet_files wf ON wf.remote_file_id = f.id "
                    "JOIN node_assigns na ON na.id = wf.node_assign_id "
                    "JOIN class_lessons cl ON cl.id = na.class_lesson_id WHERE f.id = ?1 AND f.state = 2");
        s.bind(1, *fileId);
        if (!s.step()) return fail(codes::NOT_FOUND, "Not found.");
        if (staff ? !staffOwnsClass(user, s.integer(1)) : s.integer(2) != user.studentId) return notAllowed();
        return noCode(fileUrl(s.text(0)));
    }
    if (action == "mark_student_worksheet") {
        auto submission = data.integer("worksheet_file_id");
        auto mark = data.integer("mark");
        if (data.failed()) return bad();
        if (!staff) return notAllowed();
        // Marks run from 1 to 4. The hand-in step stores 0, which leaves that value for a page not
        // marked yet.
        if (*mark < 1 || *mark > 4) return fail(codes::BAD_REQUEST, "Member \"data.mark\" must be 1 to 4.", 400);
        Statement s(db_,
                    "SELECT cl.class_id FROM worksheet_files wf JOIN node_assigns na ON na.id = wf.node_assign_id "
                    "JOIN class_lessons cl ON cl.id = na.class_lesson_id WHERE wf.id = ?1");
        s.bind(1, *submission);
        if (!s.step()) return fail(codes::NOT_FOUND, "Not found.");
        if (!staffOwnsClass(user, s.integer(0))) return notAllowed();
        // unread flags the new mark until set_new_worksheets_as_read clears it or the page is
        // handed in again.
        Statement up(db_, "UPDATE worksheet_files SET mark = ?2, unread = 1 WHERE id = ?1");
        up.bind(1, *submission).bind(2, *mark).run();
        return {200, Json{{"code", codes::OK}, {"data", true}}};
    }
    if (action == "get_worksheet_app_file_download_entries") {
        auto fileType = data.integer("file_type");
        auto worksheetId = data.integer("worksheet_id");
        if (data.failed()) return bad();
        const Node* ws = catalog_.node(*worksheetId);
        if (!ws || ws->type != EWORKSHEET || (*fileType != 1 && *fileType != 2)) return fail(codes::NOT_FOUND, "Not found.");
        // File type 1 lists the worksheet's pages and type 2 its sticker sheets. Two pages give
        // "2_1.png" and "2_2.png", and a single sticker sheet gives "3_1.png".
        const auto& files = *fileType == 1 ? ws->worksheetPages : ws->stickerSheets;
        const std::string prefix = *fileType == 1 ? "2_" : "3_";
        Json out = Json::array();
        // Counting from 1 gives the same page numbers that the hand-in step expects in file_index.
        for (std::size_t k = 1; k <= files.size(); ++k) {
            std::string name = prefix + std::to_string(k) + ".png";
            out.push_back(Json{{"file_name", name},
                               {"file_index", k},
                               {"url", baseUrl_ + "/files/nodes/" + std::to_string(ws->id) + "/" + name}});
        }
        return noCode(out);
    }
    if (action == "set_new_worksheets_as_read") {
        auto student = data.integer("student_id");
        if (data.failed()) return bad();
        // The student id is compared with the caller's own, so one account cannot clear the flags
        // of another student.
        if (staff || *student != user.studentId) return notAllowed();
        // Clears the flag on all of the student's assignments at once, not just on one worksheet.
        Statement up(db_,
                     "UPDATE worksheet_files SET unread = 0 WHERE node_assign_id IN "
                     "(SELECT id FROM node_assigns WHERE student_id = ?1)");
        up.bind(1, *student).run();
        return {200, Json{{"code", codes::OK}, {"data", true}}};
    }
    return fail(codes::UNKNOWN_ACTION, "Unknown operation.", 400);
}

}  // namespace devserver
