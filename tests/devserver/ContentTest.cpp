// The content the menus ask for, and the packages behind it.
#include <zip.h>

#include <map>
#include <set>

#include "DevServerFixture.h"

namespace devtest {

namespace {

// Every entry of an archive held in memory, by name.
std::map<std::string, std::string> unzip(const std::string& bytes) {
    // The map stays empty when the archive can't be opened, so a test sees missing entries.
    std::map<std::string, std::string> out;
    zip_error_t err;
    zip_error_init(&err);
    // The 0 tells libzip not to free the buffer. It reads straight from bytes, which must
    // therefore outlive the open archive.
    zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
    zip_t* z = src ? zip_open_from_source(src, ZIP_RDONLY, &err) : nullptr;
    if (!z) {
        // Opening takes over the source only when it succeeds; after a failure it still belongs to
        // this function and must be freed here. On success zip_close releases it.
        if (src) zip_source_free(src);
        return out;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        // st.size is the unpacked size, so one read fills the whole entry.
        std::string data(st.size, '\0');
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        out[st.name] = data;
    }
    zip_close(z);
    return out;
}

// The order of the rows is kept, so comparing with a vector checks the order as well as the
// content.
std::vector<std::int64_t> ids(const Json& list) {
    std::vector<std::int64_t> out;
    for (const auto& n : list) out.push_back(n["id"].get<std::int64_t>());
    return out;
}

}  // namespace

using ContentTest = DevServerTest;

TEST_F(ContentTest, VisitorsSeeFreeUnitsAndActivitiesLoggedInUsersSeeAll) {
    Json levels = post("e_lumora_app.php", {{"action", "get_levels"}});
    EXPECT_EQ(ids(levels["data"]), (std::vector<std::int64_t>{10, 20}));
    for (const auto& l : levels["data"]) {
        EXPECT_TRUE(l["url"].is_string() && !l["url"].get<std::string>().empty());
        EXPECT_TRUE(l["version"].is_number_integer());
    }
    // Level 10 has units 100 and 101, and a visitor is offered only 100. The same level asked for
    // with a parent's token below gives both.
    EXPECT_EQ(ids(post("e_lumora_app.php", {{"action", "get_free_units"}, {"level_id", 10}})["data"]),
              (std::vector<std::int64_t>{100}));
    std::string token = tokenOf("parent", "parent123");
    Json units = parent("get_units", token, {{"level_id", 20}});
    EXPECT_EQ(ids(units["data"]), (std::vector<std::int64_t>{200, 201}));
    // A disabled unit stays in the list and is marked, so the app can show it as such.
    EXPECT_EQ(units["data"][1]["is_disabled"], true);
    EXPECT_EQ(ids(parent("get_units", token, {{"level_id", 10}})["data"]), (std::vector<std::int64_t>{100, 101}));

    Json acts = post("e_lumora_app.php", {{"action", "get_free_activities"}, {"id", 100}});
    EXPECT_EQ(ids(acts["data"]), (std::vector<std::int64_t>{1001, 1002, 1003}));
    for (const auto& a : acts["data"]) EXPECT_EQ(a["parent_node_id"], 100);  // the lesson whose config.json it reads
    EXPECT_EQ(acts["data"][0]["type"], 41);
    // Unit 101 isn't free, so the visitor's action answers "not found" for it, while the parent's
    // action on the next line lists its activities.
    expectFailure(post("e_lumora_app.php", {{"action", "get_free_activities"}, {"id", 101}}), 40004);
    EXPECT_EQ(ids(parent("get_activities", token, {{"id", 101}})["data"]), (std::vector<std::int64_t>{1011, 1012}));
}

TEST_F(ContentTest, StorybookListsAreChainedRowsWithACoverPackage) {
    Json anon = post("e_lumora_app.php", {{"action", "get_e_reader_list"}})["data"];
    // Visitors get an object with two lists, each a row of its own.
    EXPECT_EQ(ids(anon["list1"]), (std::vector<std::int64_t>{3001, 3002}));
    EXPECT_EQ(ids(anon["list2"]), (std::vector<std::int64_t>{3003}));
    // The first book of a row has an empty text as its parent and the next has the number of the
    // book before it, so the member changes type along the chain.
    EXPECT_EQ(anon["list1"][0]["parent_node_id"], "");
    EXPECT_EQ(anon["list1"][1]["parent_node_id"], 3001);
    auto covers = unzip(get(anon["url"]).body);
    // One cover for each of the three books in the visitor's lists.
    EXPECT_EQ(covers.size(), 3u);
    EXPECT_TRUE(covers.count("eBooks/1_3001.png") && covers.count("eBooks/1_3003.png"));

    // A logged-in parent gets one flat array instead of the two lists, and book 3004 appears only
    // here.
    Json all = parent("get_e_reader_list", tokenOf("parent", "parent123"))["data"];
    ASSERT_TRUE(all.is_array());
    EXPECT_EQ(ids(all), (std::vector<std::int64_t>{3001, 3002, 3003, 3004}));
    // Row 3 is book 3004; its address leads to the package with the book's own files.
    auto book = unzip(get(all[3]["url"]).body);
    EXPECT_TRUE(book.count("1_4.png") && book.count("1_3.ogg"));
}

TEST_F(ContentTest, GlobalPackageVersionAndVideoAddress) {
    Json g = post("e_lumora_app.php", {{"action", "get_global_pack_info"}})["data"];
    auto global = unzip(get(g["url"]).body);
    // These recordings belong to no single unit; the lesson check further down looks up its word
    // parts in this package too.
    EXPECT_TRUE(global.count("global/parts/at.ogg") && global.count("global/parts/fr.ogg"));

    Json v = post("version.php", {{"app_type", 5}, {"platform_type", 1}, {"app_version", "1.0.0"}});
    EXPECT_EQ(v["data"]["app_version"], "1.0.0");
    EXPECT_EQ(v["data"]["require_update"], false);
    admin("app-version", {{"app_version", "1.2.0"}, {"require_update", true}});
    // The request still says 1.0.0, now with another platform type, so the 1.2.0 in the reply
    // comes from the admin call and not from the request.
    v = post("version.php", {{"app_type", 5}, {"platform_type", 2}, {"app_version", "1.0.0"}});
    EXPECT_EQ(v["data"]["app_version"], "1.2.0");
    EXPECT_EQ(v["data"]["require_update"], true);

    Json video = post("e_lumora_app.php", {{"action", "get_free_video_info"}, {"id", 1002}})["data"];
    EXPECT_EQ(video["node_id"], 1002);
    Answer clip = get(video["url"]);
    EXPECT_EQ(clip.status, 200);
    EXPECT_EQ(clip.body.substr(0, 4), std::string("\x1a\x45\xdf\xa3", 4));  // a WebM (EBML) file
    // Activity 1001 belongs to the same free lesson but has no video to offer, so it is answered
    // as not found.
    expectFailure(post("e_lumora_app.php", {{"action", "get_free_video_info"}, {"id", 1001}}), 40004);
}

TEST_F(ContentTest, PackageBytesAreTheBuiltArchive) {
    auto& protocol = server_->protocol();
    // The ids mix the shared package, a level, a unit, a storybook and school lesson nodes, so
    // several kinds of package are compared.
    for (std::int64_t id : {1, 2, 10, 100, 3001, 5100, 5102}) {
        Answer a = get(protocol.packageUrl(id));
        ASSERT_EQ(a.status, 200) << id;
        // The reply must match the file on disk byte for byte.
        EXPECT_EQ(a.body, *engine::files::readText(protocol.packagePath(id))) << id;
    }
    // The version is part of the package's file name. Unit 100 has not reached version 9 in this
    // fresh folder, so that name must not be served.
    EXPECT_EQ(get(server_->baseUrl() + "/files/packages/100_v9.zip").status, 404);
}

// Everything a lesson's config.json names is in the packages the app will have unpacked.
TEST_F(ContentTest, EveryFileTheLessonsNameIsShipped) {
    // The walk goes from levels to units to activities to the files they name, and each name must
    // be an entry of the package that should hold it. Packages are read from disk, so no download
    // is involved.
    auto& protocol = server_->protocol();
    auto global = unzip(*engine::files::readText(protocol.packagePath(1)));
    for (std::int64_t level : protocol.catalog().levels()) {
        auto levelPack = unzip(*engine::files::readText(protocol.packagePath(level)));
        for (auto unit : protocol.catalog().node(level)->children) {
            // A unit's cover sits in its level's package, since the menu shows it before the unit
            // is downloaded: level 10 holds 1_100.png. An activity's cover sits in the unit's
            // package, such as 1_1001.png in unit 100.
            EXPECT_TRUE(levelPack.count("1_" + std::to_string(unit) + ".png")) << "cover of unit " << unit;
            auto pack = unzip(*engine::files::readText(protocol.packagePath(unit)));
            ASSERT_TRUE(pack.count("config.json")) << unit;
            Json config = Json::parse(pack["config.json"]);
            // config.json holds its own id and version as texts, so unit 100 is "100", while the
            // ids of its activities are numbers.
            EXPECT_EQ(config["id"], std::to_string(unit));
            EXPECT_EQ(config["version"], std::to_string(protocol.version(unit)));
            for (const auto& game : config["game_list"]) {
                const std::string id = std::to_string(game["id"].get<std::int64_t>());
                EXPECT_TRUE(pack.count("1_" + id + ".png")) << "cover of activity " << id;
                // Word files are stored by word id and resources by activity id, so activities in
                // one unit can share a word's picture and sound.
                for (const auto& w : game["word_list"])
                    for (const auto& f : w["file_list"])
                        EXPECT_TRUE(pack.count("word/" + std::to_string(w["id"].get<int>()) + "/" + f["path"].get<std::string>()))
                            << f.dump();
                for (const auto& r : game["resources"])
                    EXPECT_TRUE(pack.count("res/" + id + "/" + r["path"].get<std::string>())) << r.dump();
                // The checks below apply to this game type's custom_config; other types end here.
                if (game["game_type"] != 41) continue;
                const Json& cc = game["custom_config"];
                EXPECT_TRUE(cc["randomizeQuestion"].is_boolean());
                EXPECT_GE(cc["distractors"].size(), 2u);
                // Questions and distractors name their picture and sound alike, both inside the
                // word's folder of the unit package.
                for (const char* list : {"question_list", "distractors"})
                    for (const auto& q : cc[list]) {
                        const std::string folder = "word/" + std::to_string(q["word_id"].get<int>()) + "/";
                        EXPECT_TRUE(pack.count(folder + q["pic"].get<std::string>())) << q.dump();
                        EXPECT_TRUE(pack.count(folder + q["audio"].get<std::string>())) << q.dump();
                    }
                // The sounds of the word family and its parts come from the shared package, not
                // the unit's.
                for (const auto& q : cc["question_list"]) {
                    EXPECT_TRUE(global.count("global/parts/" + q["familyAudio"].get<std::string>())) << q.dump();
                    std::string parts = q["partVOs"];
                    // Splits the text at commas. For "at.ogg,fr.ogg" the first name spans 0 to 6,
                    // then at is 7 and next becomes the length 13, and at 14 the loop ends.
                    // Because of the <=, a trailing comma still yields an empty name to look up.
                    for (std::size_t at = 0, next; at <= parts.size(); at = next + 1) {
                        next = parts.find(',', at);
                        if (next == std::string::npos) next = parts.size();
                        EXPECT_TRUE(global.count("global/parts/" + parts.substr(at, next - at))) << q.dump();
                    }
                }
            }
        }
    }
}

TEST_F(ContentTest, BumpedVersionIsOfferedAndSurvivesARestart) {
    std::string token = tokenOf("parent", "parent123");
    Json before = parent("get_units", token, {{"level_id", 10}})["data"][0];
    // The test reads the first row as unit 100, so it stops here if the order of the list changes.
    ASSERT_EQ(before["id"], 100);
    Answer bump = admin("bump", {{"node_id", 100}});
    ASSERT_EQ(bump.status, 200) << bump.body;
    Json after = parent("get_units", token, {{"level_id", 10}})["data"][0];
    EXPECT_EQ(after["version"], before["version"].get<int>() + 1);
    // A new version gives a new address, so the app can't mistake the old package for the new one.
    EXPECT_NE(after["url"], before["url"]);
    auto pack = unzip(get(after["url"]).body);
    // The archive is rebuilt along with the number: the config.json inside carries the new version
    // as text.
    EXPECT_EQ(Json::parse(pack["config.json"])["version"], std::to_string(after["version"].get<int>()));

    // The restart keeps the data folder, so the raised version must come from what was stored
    // there.
    restartServer();
    // A new login keeps this check independent of whether tokens outlive a restart.
    token = tokenOf("parent", "parent123");
    EXPECT_EQ(parent("get_units", token, {{"level_id", 10}})["data"][0]["version"], after["version"]);
    EXPECT_EQ(admin("bump", {{"node_id", 999999}}).status, 404);
}

TEST_F(ContentTest, ChangedSourcesGetANewVersionAtStart) {
    // The copy lies beside the data folder, not in it, so TearDown does not remove it and this
    // test clears it before and after use. startServer reads contentDir_, so the copy takes effect
    // at the next restart.
    contentDir_ = dataDir_ + "-content";
    engine::files::removeTree(contentDir_);
    ASSERT_TRUE(engine::files::copyFile(std::string(LUMORA_CONTENT_DIR) + "/catalog.json", contentDir_ + "/catalog.json", true));
    ASSERT_TRUE(engine::files::copyTree(std::string(LUMORA_CONTENT_DIR) + "/media", contentDir_ + "/media"));
    restartServer();
    // p refers into the running server and dies with it at the next restart. The numbers are
    // copied out here, and later checks ask the new server_ again.
    auto& p = server_->protocol();
    const int unit = p.version(100), other = p.version(200), level = p.version(10);

    restartServer();  // unchanged sources keep their versions
    EXPECT_EQ(server_->protocol().version(100), unit);

    // cat.png is a word of units 100 and 200, not a cover of level 10.
    std::string picture = *engine::files::readText(contentDir_ + "/media/words/cat.png");
    // Sixteen zero bytes at the end are enough to make the file differ from what the versions were
    // built on.
    ASSERT_TRUE(engine::files::writeText(contentDir_ + "/media/words/cat.png", picture + std::string(16, '\0')));
    restartServer();
    // Both units that use the word go up by exactly one, and the level, whose package doesn't hold
    // it, stays as it was.
    EXPECT_EQ(server_->protocol().version(100), unit + 1);
    EXPECT_EQ(server_->protocol().version(200), other + 1);
    EXPECT_EQ(server_->protocol().version(10), level);
    // The server is stopped before its content folder is deleted. TearDown's own reset then finds
    // nothing to do.
    server_.reset();
    engine::files::removeTree(contentDir_);
}

TEST_F(ContentTest, StaffLessonListIsAChainWithAssignmentMarks) {
    std::string token = tokenOf("teacher", "teacher123");
    Json classes = staff("get_all_class_list", token)["data"];
    EXPECT_EQ(classes, Json::parse(R"([{"id":7,"name":"K1A"},{"id":8,"name":"K1B"}])"));

    Json list = staff("get_school_lessons_list", token, {{"class_id", 8}})["data"];
    ASSERT_TRUE(list.is_array());
    EXPECT_EQ(list[0]["parent_node_id"], "");
    // The chain starts at the root row, and each lesson must name the lesson before it as its
    // parent: root, 5100, 5200, 5300. Rows of other types may lie between and are passed over.
    std::int64_t previous = list[0]["id"];
    std::map<std::int64_t, bool> assigned;
    std::set<std::int64_t> lessons;
    for (const auto& n : list) {
        if (n["type"] != 1 || n["parent_node_id"] == "") continue;
        EXPECT_EQ(n["parent_node_id"], previous);
        previous = n["id"];
        lessons.insert(previous);
        assigned[previous] = n["assigned"];
    }
    EXPECT_EQ(assigned, (std::map<std::int64_t, bool>{{5100, true}, {5200, false}, {5300, false}}));
    // A second pass is used because the set of lessons is complete only now, so a component is
    // accepted wherever it stands in relation to its lesson.
    for (const auto& n : list) {
        if (n["type"] != 1) {
            EXPECT_TRUE(lessons.count(n["parent_node_id"].get<std::int64_t>())) << n.dump();
        }
    }

    Json assign = staff("assign_lesson", token, {{"node_id", 5200}, {"class_id", 8}});
    EXPECT_EQ(codeText(assign), "20100");
    // Assigning the same lesson to the same class again gives the same success code, so a repeated
    // request does no harm.
    EXPECT_EQ(codeText(staff("assign_lesson", token, {{"node_id", 5200}, {"class_id", 8}})), "20100");
    Json again = staff("get_school_lessons_list", token, {{"class_id", 8}});
    for (const auto& n : again["data"]) {
        if (n["id"] == 5200) {
            EXPECT_EQ(n["assigned"], true);
        }
    }
    // Class 9 isn't in this teacher's class list above, so both writing and reading are refused
    // with 40003.
    expectFailure(staff("assign_lesson", token, {{"node_id", 5200}, {"class_id", 9}}), 40003);
    expectFailure(staff("get_school_lessons_list", token, {{"class_id", 9}}), 40003);
}

TEST_F(ContentTest, ParentSeesTheLessonsAssignedToTheChildsClass) {
    std::string token = tokenOf("parent", "parent123");
    Json list = parent("get_school_lessons_list", token)["data"];
    std::vector<std::int64_t> lessons;
    // An assigned lesson is one with an assign_id; the root and lessons that aren't assigned have
    // none.
    for (const auto& n : list)
        if (n["type"] == 1 && n.contains("assign_id")) {
            lessons.push_back(n["id"]);
            EXPECT_TRUE(n["assign_id"].is_number_integer());
            EXPECT_FALSE(n["last_update_time"].get<std::string>().empty());
        }
    // Each test has its own data folder, so 5200 is assigned here by the starting content and not
    // by the staff test above.
    EXPECT_EQ(lessons, (std::vector<std::int64_t>{5100, 5200}));

    Json details = parent("get_component_node_details", token, {{"id", 5102}})["data"];
    std::vector<std::string> names;
    for (const auto& f : details["resource_list"]) names.push_back(f["file_name"]);
    // The order matters: the files must come as the vector lists them.
    EXPECT_EQ(names, (std::vector<std::string>{"2_1.png", "2_2.png", "3_1.png", "3_2.png", "3_3.png", "3_4.png"}));
    Json node = parent("get_school_lesson_node", token, {{"id", 5102}})["data"];
    EXPECT_EQ(node["id"], 5102);
    EXPECT_TRUE(node["file_list"].is_array());

    // A class with nothing assigned gives a list without lessons, not a failure.
    Json none = parent("get_school_lessons_list", tokenOf("newparent", "newparent123"));
    EXPECT_EQ(codeText(none), "20000");
    Json india = parent("get_school_lessons_list", tokenOf("indiaparent", "india123"))["data"];
    EXPECT_EQ(india.size(), 1u + 1 + 2);  // root, lesson 1 and its two components
}

}  // namespace devtest
