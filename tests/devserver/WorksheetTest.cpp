// The e-worksheet road: a parent's page uploaded in four steps, then fetched and marked by staff.
#include "DevServerFixture.h"

namespace devtest {

namespace {

// The uploads are checked for being PNG data, so a real picture from the source tree is used. The
// file must exist there, as the result is dereferenced directly.
std::string samplePng() { return *engine::files::readText(std::string(LUMORA_SOURCE_DIR) + "/content/media/stickers/star.png"); }

}  // namespace

// Fixture that logs in a parent and a teacher and finds the parent's assignment for lesson 5100.
// uploadPage() does the first three steps and returns a file id, and complete() does the fourth,
// which ties that file to a page of worksheet 5102. Tests that need a wrong value in some step
// build the request themselves.
class WorksheetTest : public DevServerTest {
protected:
    void SetUp() override {
        // The base fixture goes first, because the logins below need what it sets up.
        DevServerTest::SetUp();
        parentToken = tokenOf("parent", "parent123");
        staffToken = tokenOf("teacher", "teacher123");
        Json lessons = parent("get_school_lessons_list", parentToken);
        // The assignment id is looked up rather than fixed. If lesson 5100 is not listed, assignId
        // stays 0 and the assertion keeps the test body from running.
        for (const auto& n : lessons["data"])
            if (n["id"] == 5100) assignId = n["assign_id"];
        ASSERT_GT(assignId, 0);
    }

    // Steps 1 to 3; the remote file id, or 0 when a step failed.
    std::int64_t uploadPage(const std::string& png) {
        // The size announced here is binding: a PUT of any other length to the returned address is
        // refused.
        Json entry = parent("get_worksheet_file_upload_entry", parentToken, {{"data", {{"file_size", png.size()}}}});
        // A good answer to this step has no code member at all, unlike the registration below,
        // which reports 20072.
        EXPECT_FALSE(entry.contains("code")) << entry.dump();
        if (!entry.contains("data") || !entry["data"].is_object()) return 0;
        // this-> is needed because the local variable named put already hides the method inside
        // its own initializer.
        Answer put = this->put(entry["data"]["url"], png);
        EXPECT_EQ(put.status, 200) << put.body;
        // The file name handed out in the first step is what links the registration to the bytes
        // just sent.
        Json registered = parent("on_file_uploaded", parentToken,
                                 {{"data", {{"file_usage_type", 6}, {"extension_id", 4}, {"file_name", entry["data"]["file_name"]}}}});
        EXPECT_EQ(registered.value("code", 0), 20072) << registered.dump();
        return registered.value("data", 0);
    }

    // The redo operation takes the same body, so only the action name differs. file_index is the
    // page number, and the tests use 1 and 2 as valid ones.
    Json complete(std::int64_t fileId, int index, const char* action = "complete_uploaded_worksheet_file_info") {
        return parent(action, parentToken,
                      {{"data", {{"assign_id", assignId}, {"worksheet_node_id", 5102}, {"remote_file_id", fileId}, {"file_index", index}}}});
    }

    std::string parentToken, staffToken;
    // 0 stands for not found, which SetUp refuses.
    std::int64_t assignId = 0;
};

TEST_F(WorksheetTest, UploadedPageIsListedFetchedAndMarked) {
    const std::string png = samplePng();
    std::int64_t fileId = uploadPage(png);
    ASSERT_GT(fileId, 0);
    Json done = complete(fileId, 1);
    EXPECT_EQ(done.value("code", 0), 20072) << done.dump();

    Json students = staff("get_worksheet_student_list", staffToken, {{"class_id", 7}, {"node_id", 5100}, {"worksheet_node_id", 5102}});
    // Fatal on purpose, since the lines below index the first element.
    ASSERT_EQ(students["data"].size(), 1u) << students.dump();
    EXPECT_EQ(students["data"][0]["id"], 201);
    EXPECT_EQ(students["data"][0]["name"], "Mia Chan");
    // Taken from the list as the staff side would get it. The other tests pass assignId in its
    // place.
    const std::int64_t nodeAssign = students["data"][0]["node_assign_id"];

    Json pages = staff("get_student_submited_worksheet_list", staffToken, {{"node_assign_id", nodeAssign}, {"worksheet_node_id", 5102}});
    EXPECT_FALSE(pages.contains("code"));
    ASSERT_EQ(pages["data"].size(), 1u);
    const Json page = pages["data"][0];
    EXPECT_EQ(page["remote_file_id"], fileId);
    EXPECT_EQ(page["worksheet_index"], 1);
    // 0 is what a page carries before it is marked.
    EXPECT_EQ(page["mark"], 0);

    Json entry = staff("get_user_file_download_entry", staffToken, {{"data", {{"file_usage_type", 6}, {"remote_file_id", fileId}}}});
    EXPECT_FALSE(entry.contains("code"));
    // Here data is the address itself, not an object with a url as in the upload entry. The bytes
    // must come back unchanged.
    EXPECT_EQ(get(entry["data"]).body, png);

    // A mark is addressed by the id of the page entry, not by the remote file id.
    Json mark = staff("mark_student_worksheet", staffToken, {{"data", {{"worksheet_file_id", page["id"]}, {"mark", 3}}}});
    EXPECT_EQ(codeText(mark), "20000");

    // The parent sees the mark in the lesson list and can fetch the page for the child.
    Json node = parent("get_school_lesson_node", parentToken, {{"id", 5102}})["data"];
    ASSERT_EQ(node["file_list"].size(), 1u);
    EXPECT_EQ(node["file_list"][0]["mark"], 3);
    Json mine = parent("get_childs_file_download_entry", parentToken,
                       {{"id", 201}, {"data", {{"file_usage_type", 6}, {"remote_file_id", fileId}}}});
    EXPECT_EQ(get(mine["data"]).body, png);
    // Parent and file are the same as in the call before and only the child's id differs, so 40003
    // must come from the check on the child.
    expectFailure(parent("get_childs_file_download_entry", parentToken,
                         {{"id", 202}, {"data", {{"file_usage_type", 6}, {"remote_file_id", fileId}}}}),
                  40003);
}

TEST_F(WorksheetTest, RedoReplacesThePageAndClearsTheMark) {
    std::int64_t first = uploadPage(samplePng());
    complete(first, 2);
    Json pages = staff("get_student_submited_worksheet_list", staffToken, {{"node_assign_id", assignId}, {"worksheet_node_id", 5102}});
    // A mark other than 0 has to be in place first, or the check for 0 after the redo would prove
    // nothing.
    staff("mark_student_worksheet", staffToken, {{"data", {{"worksheet_file_id", pages["data"][0]["id"]}, {"mark", 1}}}});

    // The bytes are the same as before, but the upload gets its own file id, and that id is how
    // the replaced page is recognised.
    std::int64_t second = uploadPage(samplePng());
    Json redo = complete(second, 2, "redo_worksheet");
    EXPECT_EQ(codeText(redo), "20072");
    pages = staff("get_student_submited_worksheet_list", staffToken, {{"node_assign_id", assignId}, {"worksheet_node_id", 5102}});
    // Still one entry: the redo took the place of page 2 instead of adding another.
    ASSERT_EQ(pages["data"].size(), 1u);
    EXPECT_EQ(pages["data"][0]["remote_file_id"], second);
    EXPECT_EQ(pages["data"][0]["mark"], 0);
    // A page never handed in cannot be redone.
    expectFailure(complete(uploadPage(samplePng()), 1, "redo_worksheet"), 40004);
}

TEST_F(WorksheetTest, UploadStepsRefuseWhatWasNotHandedOut) {
    const std::string png = samplePng();
    Json entry = parent("get_worksheet_file_upload_entry", parentToken, {{"data", {{"file_size", png.size()}}}});
    const std::string url = entry["data"]["url"];
    const std::string name = entry["data"]["file_name"];

    // Registered before the bytes arrived: refused with a code.
    Json early = parent("on_file_uploaded", parentToken, {{"data", {{"file_usage_type", 6}, {"extension_id", 4}, {"file_name", name}}}});
    // The name is genuine and belongs to this parent, and only the upload is lacking. The same
    // registration succeeds further down.
    expectFailure(early, 40004);

    // One refused PUT: where it goes, what it carries, and the HTTP status expected for it.
    struct Case {
        const char* what;
        std::string url, bytes, type;
        int status;
    };
    const std::string base = server_->baseUrl();
    std::string notPng = "GIF89a" + std::string(40, 'x');
    // The last three cases use the real address, so the good PUT after the loop also shows that a
    // refused upload does not use the address up.
    for (const Case& c : std::vector<Case>{
             {"an address never handed out", base + "/upload/" + std::string(64, '0'), png, "png", 404},
             {"a malformed address", base + "/upload/..%2Fdevserver.sqlite3", png, "png", 404},
             {"bytes that are not a PNG", url, notPng, "png", 400},
             {"a size other than announced", url, png + "x", "png", 400},
             {"another content type", url, png, "text/plain", 415},
         }) {
        Answer a = put(c.url, c.bytes, c.type);
        EXPECT_EQ(a.status, c.status) << c.what;
        // Fatal, because the next line reads members that only an object has.
        ASSERT_TRUE(a.json.is_object()) << c.what << ": " << a.body;
        // Refusals at the HTTP level still carry a code and a message text in English.
        EXPECT_TRUE(a.json.contains("code") && a.json["data"].contains("en")) << c.what;
    }
    EXPECT_EQ(put(url, png).status, 200);
    // Another user cannot register a file they did not upload.
    Json other = parent("on_file_uploaded", tokenOf("indiaparent", "india123"),
                        {{"data", {{"file_usage_type", 6}, {"extension_id", 4}, {"file_name", name}}}});
    // The bytes are on the server by now, so 40004 here is about who asks. The owner's identical
    // request succeeds right after it.
    expectFailure(other, 40004);
    Json mine = parent("on_file_uploaded", parentToken, {{"data", {{"file_usage_type", 6}, {"extension_id", 4}, {"file_name", name}}}});
    EXPECT_EQ(mine.value("code", 0), 20072);
    // Once registered, the address takes no more bytes.
    EXPECT_EQ(put(url, png).status, 404);
}

TEST_F(WorksheetTest, CompletionChecksAssignmentWorksheetAndPage) {
    std::int64_t fileId = uploadPage(samplePng());
    // Sends a body as it is given, so that a single field can be made wrong.
    auto with = [&](Json data) { return parent("complete_uploaded_worksheet_file_info", parentToken, {{"data", data}}); };
    // A body that is valid in full. Each copy below spoils one field, so each refusal can be put
    // down to that field.
    Json good{{"assign_id", assignId}, {"worksheet_node_id", 5102}, {"remote_file_id", fileId}, {"file_index", 1}};
    Json otherAssign = good, otherSheet = good, badPage = good, otherFile = good;
    otherAssign["assign_id"] = assignId + 1000;
    otherSheet["worksheet_node_id"] = 5201;  // a worksheet of another lesson
    // The page number is out of range, hence 40001. The file and the worksheet that do not fit
    // give 40004, the foreign assignment 40003.
    badPage["file_index"] = 3;
    otherFile["remote_file_id"] = fileId + 1000;
    expectFailure(with(otherAssign), 40003);
    expectFailure(with(otherSheet), 40004);
    expectFailure(with(badPage), 40001);
    expectFailure(with(otherFile), 40004);
    // The body is good but comes through the staff script, where handing in is not allowed.
    expectFailure(staff("complete_uploaded_worksheet_file_info", staffToken, {{"data", good}}), 40003);
    // Runs last to show that the refusals before it used up neither the file nor the page.
    EXPECT_EQ(with(good).value("code", 0), 20072);
}

TEST_F(WorksheetTest, StaffOfAnotherClassCannotSeeOrMark) {
    std::int64_t fileId = uploadPage(samplePng());
    complete(fileId, 1);
    // The reset flag is needed, since this account starts at its access limit and a plain login
    // would be refused with 40259.
    std::string other = login("busyteacher", "busy123", true)["data"]["access_token"];
    expectFailure(staff("get_user_file_download_entry", other, {{"data", {{"file_usage_type", 6}, {"remote_file_id", fileId}}}}), 40003);
    expectFailure(staff("get_student_submited_worksheet_list", other, {{"node_assign_id", assignId}, {"worksheet_node_id", 5102}}), 40003);
    // The page id has to be fetched with the rightful teacher's token, as the other one was just
    // refused the list.
    Json pages = staff("get_student_submited_worksheet_list", staffToken, {{"node_assign_id", assignId}, {"worksheet_node_id", 5102}});
    expectFailure(staff("mark_student_worksheet", other, {{"data", {{"worksheet_file_id", pages["data"][0]["id"]}, {"mark", 2}}}}), 40003);
    // This teacher may mark the page, so 40001 is about the value 5 and not about the right to
    // mark.
    expectFailure(staff("mark_student_worksheet", staffToken, {{"data", {{"worksheet_file_id", pages["data"][0]["id"]}, {"mark", 5}}}}), 40001);
}

TEST_F(WorksheetTest, KeySelectedOperations) {
    // Posted by hand because the operation is named under "key" here, and the token goes into the
    // body beside it.
    Json entries = post("e_lumora_app_parent.php", {{"key", "get_worksheet_app_file_download_entries"},
                                                     {"access_token", parentToken},
                                                     {"data", {{"file_type", 2}, {"worksheet_id", 5102}}}});
    EXPECT_FALSE(entries.contains("code"));
    // The entries exist without any upload in this test, so they are the worksheet's own files and
    // not handed-in pages.
    ASSERT_EQ(entries["data"].size(), 4u);
    EXPECT_EQ(entries["data"][0]["file_name"], "3_1.png");
    EXPECT_EQ(get(entries["data"][0]["url"]).body,
              *engine::files::readText(std::string(LUMORA_SOURCE_DIR) + "/content/media/stickers/star.png"));
    Json read = post("e_lumora_app_parent.php",
                     {{"key", "set_new_worksheets_as_read"}, {"access_token", parentToken}, {"data", {{"student_id", 201}}}});
    EXPECT_EQ(codeText(read), "20000");
    Json empty = staff("get_student_submited_worksheet_list", staffToken, {{"node_assign_id", assignId}, {"worksheet_node_id", 5102}});
    // Compares the whole reply: with nothing handed in, data must be an empty array, not null, and
    // no code may stand beside it.
    EXPECT_EQ(empty, Json::parse(R"({"data":[]})"));
}

}  // namespace devtest
