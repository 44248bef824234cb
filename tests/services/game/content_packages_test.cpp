// Packages: unpacking archives built here, and the version check against the local web service.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstring>
#include <filesystem>

#include "support/LocalWebService.h"
#include "GameTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "engine/ui/Canvas.h"
#include "services/ToastMessageTool.h"

using engine::Json;
namespace files = engine::files;
using testsupport::pump;
using testsupport::runRoutine;
using Bytes = std::vector<std::uint8_t>;

namespace {

// When folder is true only the name is used and data is ignored.
struct Entry {
    std::string name;
    std::string data;
    bool folder = false;
};

// An archive written entry by entry as given: names are not cleaned, so hostile ones can be made.
std::shared_ptr<const Bytes> makeZip(const std::vector<Entry>& entries) {
    zip_error_t err;
    zip_error_init(&err);
    // A null start with length 0 gives libzip an empty buffer that it grows as the archive is
    // written, so no file on disk is needed.
    zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
    // zip_close gives up the archive's hold on the source. This extra reference keeps the buffer
    // alive to be read afterwards.
    zip_source_keep(src);
    zip_t* za = zip_open_from_source(src, ZIP_TRUNCATE, &err);
    for (const auto& e : entries) {
        if (e.folder) {
            zip_dir_add(za, e.name.c_str(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        // The last argument 0 means that libzip does not take over the memory, and it reads the
        // bytes only in zip_close. The entries must therefore stay alive and unchanged until then.
        zip_source_t* s = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
        zip_file_add(za, e.name.c_str(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    }
    // The archive is written into src here; before this call the source holds nothing to read.
    zip_close(za);
    zip_source_open(src);
    // The size is found by seeking to the end and asking for the position; the seek back to the
    // start is needed before reading.
    zip_source_seek(src, 0, SEEK_END);
    auto size = zip_source_tell(src);
    zip_source_seek(src, 0, SEEK_SET);
    Bytes out(static_cast<std::size_t>(size));
    zip_source_read(src, out.data(), out.size());
    zip_source_close(src);
    // Drops the reference taken by zip_source_keep, which frees the buffer.
    zip_source_free(src);
    return std::make_shared<const Bytes>(std::move(out));
}

std::shared_ptr<const Bytes> bytesOf(const std::string& s) { return std::make_shared<const Bytes>(s.begin(), s.end()); }

// Returning a visible word for a missing file keeps it distinct from an empty one and makes a
// failed comparison readable.
std::string text(const std::string& path) { return files::readText(path).value_or("<missing>"); }

// Folders beside a target that an update works in.
int workFolders(const std::string& parent) {
    // Work folders are known by the marker in their names, such as 15.unpacking-99-1, and a
    // finished update must leave none.
    int n = 0;
    for (const auto& name : files::listFolders(parent))
        if (name.find(".unpacking-") != std::string::npos || name.find(".replaced-") != std::string::npos) ++n;
    return n;
}

// Runs unpackPackage on archives built in memory and inspects the folders it leaves under the
// content root.
class Packages : public gametest::GameServiceTest {
protected:
    // The optional tells a callback that never came from one that reported failure. Both return
    // false, but the first also fails the test at the has_value check.
    bool unpack(std::shared_ptr<const Bytes> archive, const std::string& folder) {
        std::optional<bool> got;
        EXPECT_TRUE(runRoutine(game().unpackPackage(archive, folder, [&](bool ok) { got = ok; })));
        EXPECT_TRUE(got.has_value());
        // The replaced version is removed by a task of its own, a slice per frame.
        te.frames(3);
        return got.value_or(false);
    }
    // The tests append names straight to this path, as in root() + "15/1_1.png", so they rely on
    // it ending with a separator.
    std::string root() { return GameService::getRootResourceFolderPath(); }
};

TEST_F(Packages, UnpacksNestedEntriesAndSkipsFolderEntries) {
    std::string folder = GameService::getResourceFolderPath(10);
    // res/1001/ has no folder entry of its own, so the folders on a file's path must be made from
    // its name, whether or not the archive lists them.
    ASSERT_TRUE(unpack(makeZip({{"config.json", "{}"},
                                {"word/", "", true},
                                {"word/101/", "", true},
                                {"word/101/cat.png", "png"},
                                {"res/1001/bkgnd.png", "bk"},
                                {"1_1001.png", "cover"}}),
                       folder));
    EXPECT_EQ(text(folder + "/config.json"), "{}");
    EXPECT_EQ(text(folder + "/word/101/cat.png"), "png");
    EXPECT_EQ(text(folder + "/res/1001/bkgnd.png"), "bk");
    EXPECT_EQ(text(folder + "/1_1001.png"), "cover");
    EXPECT_EQ(workFolders(root()), 0);
}

TEST_F(Packages, EntriesThatClimbOutOrAreAbsoluteAreNotWritten) {
    std::string folder = GameService::getResourceFolderPath(11);
    engine::LogCapture log;
    // Refused entries do not fail the package: unpack still returns true and ok.txt is written.
    // The second bad name enters a, climbs back to the target and then once more, which would land
    // in the content root.
    ASSERT_TRUE(unpack(makeZip({{"ok.txt", "fine"},
                                {"../escaped.txt", "bad"},
                                {"a/../../escaped2.txt", "bad"},
                                {"/tmp/lumora-absolute-entry.txt", "bad"}}),
                       folder));
    EXPECT_EQ(text(folder + "/ok.txt"), "fine");
    // The target folder lies directly under the content root, so one level up from it is the root,
    // and that is where an escaped file would appear.
    EXPECT_FALSE(files::exists(root() + "escaped.txt"));
    EXPECT_FALSE(files::exists(root() + "escaped2.txt"));
    EXPECT_FALSE(files::exists("/tmp/lumora-absolute-entry.txt"));
    EXPECT_FALSE(files::exists(folder + "/tmp/lumora-absolute-entry.txt")) << "refused, not re-rooted";
    // One line for each refused entry, so none is dropped silently.
    EXPECT_EQ(log.count("Zip entry not written"), 3);
}

TEST_F(Packages, ANewVersionReplacesTheFolderWhole) {
    std::string folder = GameService::getResourceFolderPath(12);
    // The first version has three pages, so the slide count is 3. The second has two, and the
    // count must fall to 2, which fails if 1_3.png is left behind.
    ASSERT_TRUE(unpack(makeZip({{"1_1.png", "v1"}, {"1_2.png", "v1"}, {"1_3.png", "v1 last page"}}), folder));
    EXPECT_EQ(GameService::getEReaderNumberOfSlides(12), 3);
    ASSERT_TRUE(unpack(makeZip({{"1_1.png", "v2"}, {"1_2.png", "v2"}}), folder));
    EXPECT_EQ(text(folder + "/1_1.png"), "v2");
    EXPECT_FALSE(files::exists(folder + "/1_3.png")) << "a page the new version no longer has";
    EXPECT_EQ(GameService::getEReaderNumberOfSlides(12), 2);
    EXPECT_EQ(workFolders(root()), 0);
}

TEST_F(Packages, ABadArchiveLeavesTheOldVersion) {
    std::string folder = GameService::getResourceFolderPath(13);
    // This version is unpacked once and must survive each bad archive below.
    auto good = makeZip({{"config.json", "v1"}, {"word/1/a.ogg", std::string(5000, 'a')}});
    ASSERT_TRUE(unpack(good, folder));

    // Cutting the archive in half loses its end, where the zip format keeps the directory of
    // entries.
    Bytes truncated(good->begin(), good->begin() + static_cast<long>(good->size() / 2));
    // A copy, so good stays intact. Every seventh byte from position 40 up to the middle is
    // changed while the length stays the same, so the size alone cannot give the damage away.
    Bytes flipped = *good;
    for (std::size_t i = 40; i < flipped.size() / 2; i += 7) flipped[i] ^= 0x5a;  // inside the entries' data
    const std::pair<const char*, std::shared_ptr<const Bytes>> bad[] = {
        {"html page", bytesOf("<!DOCTYPE html><html><body>Service unavailable</body></html>")},
        {"empty", bytesOf("")},
        {"truncated", std::make_shared<const Bytes>(truncated)},
        {"corrupt", std::make_shared<const Bytes>(flipped)},
    };
    // All rows use the same folder without setting it up again. Each failure must therefore leave
    // version v1 in place, or the rows after it fail too.
    for (const auto& [name, bytes] : bad) {
        engine::LogCapture log;
        EXPECT_FALSE(unpack(bytes, folder)) << name;
        EXPECT_EQ(text(folder + "/config.json"), "v1") << name;
        // A failed update must also clear the folder it was unpacking into.
        EXPECT_EQ(workFolders(root()), 0) << name;
        EXPECT_TRUE(log.contains("Package not unpacked")) << name;
    }
}

TEST_F(Packages, TheContentRootIsUnpackedOver) {
    // The root also holds the other lessons and covers, so replacing it whole would delete them.
    // With the root as target, new files are added beside the old ones: after both unpacks the
    // covers of 5 and 6 and lesson 10 are all there.
    ASSERT_TRUE(files::writeText(root() + "eBooks/1_5.png", "cover of 5"));
    ASSERT_TRUE(files::writeText(root() + "10/config.json", "lesson"));
    ASSERT_TRUE(unpack(makeZip({{"global/parts/a.ogg", "a"}}), root()));
    ASSERT_TRUE(unpack(makeZip({{"eBooks/1_6.png", "cover of 6"}}), root()));
    EXPECT_EQ(text(root() + "global/parts/a.ogg"), "a");
    EXPECT_EQ(text(root() + "eBooks/1_5.png"), "cover of 5");
    EXPECT_EQ(text(root() + "eBooks/1_6.png"), "cover of 6");
    EXPECT_EQ(text(root() + "10/config.json"), "lesson");
}

TEST_F(Packages, TwoUnpacksOfOneFolderTakeTurns) {
    std::string folder = GameService::getResourceFolderPath(14);
    // The archives share no path: one fills f/ and the other s/. If the two unpacks ran into each
    // other, files of both would end up in the folder.
    std::vector<Entry> first, second;
    for (int i = 0; i < 300; ++i) {
        first.push_back({"f/" + std::to_string(i) + ".txt", std::string(3000, 'a')});
        second.push_back({"s/" + std::to_string(i) + ".txt", std::string(3000, 'b')});
    }
    std::vector<bool> results;
    // Both tasks are started before any frame is pumped, so the second asks for the folder while
    // the first may still be working on it.
    auto a = engine::startTask(game().unpackPackage(makeZip(first), folder, [&](bool ok) { results.push_back(ok); }));
    auto b = engine::startTask(game().unpackPackage(makeZip(second), folder, [&](bool ok) { results.push_back(ok); }));
    ASSERT_TRUE(pump([&] { return !a.running() && !b.running(); }));
    // Gives the removal of the replaced folder, which runs after the callback, a few frames before
    // work folders are counted.
    te.frames(5);
    // Both callbacks add the same value, so this shows that two came and both succeeded, not which
    // came first. The order shows in the folder's contents below.
    EXPECT_EQ(results, (std::vector<bool>{true, true}));
    EXPECT_FALSE(files::exists(folder + "/f")) << "the second version replaced the first whole";
    // The full count shows that the second version is complete and not merely present.
    EXPECT_EQ(files::listFiles(folder + "/s").size(), 300u);
    EXPECT_EQ(workFolders(root()), 0);
}

TEST_F(Packages, InterruptedUpdatesAreClearedAtStart) {
    // As an update cut short by the app's end leaves them.
    ASSERT_TRUE(files::writeText(root() + "15/1_1.png", "kept"));
    // A work folder's name starts with its target's name, so 15 and 15.unpacking-99-1 lie side by
    // side. Clearing must go by the marker and not by the leading number.
    ASSERT_TRUE(files::writeText(root() + "15.unpacking-99-1/1_1.png", "half"));
    ASSERT_TRUE(files::writeText(root() + "16.replaced-99-2/1_1.png", "old"));
    // This is the only step between laying out the folders and checking them, so the clearing has
    // to be done by the time it returns.
    ASSERT_NE(GameService::Instance(), nullptr);
    EXPECT_EQ(text(root() + "15/1_1.png"), "kept");
    EXPECT_FALSE(files::exists(root() + "15.unpacking-99-1"));
    // There is no folder 16 here, yet its replaced version is removed all the same and not put
    // back.
    EXPECT_FALSE(files::exists(root() + "16.replaced-99-2"));
}

TEST_F(Packages, DeleteFolderRemovesReadOnlyFilesToo) {
    std::string folder = GameService::getResourceFolderPath(17);
    ASSERT_TRUE(files::writeText(folder + "/a/b/c.png", "x"));
    // Leaves only the owner's read permission; all other permission bits are dropped.
    std::filesystem::permissions(folder + "/a/b/c.png", std::filesystem::perms::owner_read);
    game().deleteFolder(folder);
    EXPECT_FALSE(files::exists(folder));
    engine::LogCapture log;
    game().deleteFolder(folder);  // already gone: a warning, nothing else
    EXPECT_TRUE(log.contains("deleteFolder: no folder"));
}

// ---------------------------------------------------------------- the version check

// Scenes with a canvas for the toast and a component to run the check on, as a menu would.
struct Caller : engine::Behaviour {};

// Checks versions over real HTTP against a local web service. It derives from the plain gtest
// class and not from the Packages fixture's base, so it does its own resets and loads its own
// scene.
class VersionCheck : public ::testing::Test {
protected:
    // Members are built before the constructor's body runs, so the engine and the web service
    // already exist when the singletons are reset. SetUp, and with it the first GameService call,
    // comes later.
    VersionCheck() {
        resetSingletonsForTests();
        HttpService::resetForTests();
    }
    void SetUp() override {
        ASSERT_TRUE(web.started());
        // One object plays both parts: it is the canvas the toast is shown on and it carries the
        // Caller that owns the coroutine.
        auto menu = [](engine::Scene& s) {
            auto& canvas = s.create("Canvas");
            canvas.add<engine::Canvas>();
            canvas.add<Caller>();
        };
        engine::SceneManager::registerScene("Menu", menu);
        // This scene has no Canvas and no Caller, so loading it takes away both the toast's parent
        // and the coroutine's owner.
        engine::SceneManager::registerScene("Elsewhere", [](engine::Scene& s) { s.create("Nothing"); });
        ASSERT_TRUE(te.load("Menu"));
        // The node comes from the service itself, so its url and version match what that service
        // will hand out.
        unit = freeUnit(100);
        ASSERT_TRUE(unit.is_object());
    }

    Json freeUnit(int id) {
        // Stays null when the request gives nothing or no unit has the id; SetUp turns that into a
        // failure with its is_object check.
        Json found;
        auto keep = [&](std::optional<Json> units) {
            if (units)
                for (auto& u : *units)
                    if (u["id"] == id) found = u;
        };
        EXPECT_TRUE(runRoutine(GameService::Instance()->getFreeUnits(10, keep)));
        return found;
    }

    // Runs one check on the menu's component; none when nobody was called back.
    std::optional<bool> check(const Json& node, const std::string& key = ConfigService::PREMIUM_UNIT_COVER_PREFKEY) {
        // The check runs as a coroutine of a component in the scene, so its life is tied to that
        // scene. The result is captured by reference, which is why the coroutine is pumped to its
        // end before returning.
        auto* canvas = te.find("Canvas");
        std::optional<bool> got;
        auto c = canvas->get<Caller>()->startCoroutine(GameService::Instance()->checkVersionUsingKey(
            node, key, folder(), canvas, [&](bool ok) { got = ok; }));
        EXPECT_TRUE(pump([&] { return !c.running(); }, 10.0));
        // Work that follows the callback, such as removing the replaced folder, needs some frames
        // more.
        te.frames(3);
        return got;
    }
    std::string folder() { return GameService::getResourceFolderPath(100); }
    // The marker is not part of any package. It survives when the folder is left alone and is gone
    // when the folder is replaced, which is how the tests see whether a download was applied.
    std::string marker() { return folder() + "/marker.txt"; }
    // One settings string holds the versions of all nodes under the key. It comes back empty when
    // nothing is stored.
    std::string record() { return engine::Settings::getString(ConfigService::PREMIUM_UNIT_COVER_PREFKEY); }
    // For version 3 this gives {"100":{"version":3}}, the exact text that the check is expected to
    // store.
    std::string recordOf(const Json& version) {
        return engine::jsonDump(Json{{"100", Json{{"version", version}}}});
    }

    // Members are destroyed in reverse order, so the engine outlives the web service and the unit.
    engine::testkit::TestEngine te;
    testsupport::LocalWebService web;
    Json unit;
};

TEST_F(VersionCheck, StateTable) {
    // v keeps the version in the form the server sent it, for comparing stored text; n is the same
    // version as a number, for making older and newer ones.
    const Json v = unit["version"];
    const long long n = *engine::jsonInt(v);
    const std::string key = ConfigService::PREMIUM_UNIT_COVER_PREFKEY;
    auto& g = *GameService::Instance();

    // Set-up, node and expected record are functions so that they run when their row's turn comes.
    // Run while the table is built, every record, deletion and fault would be in place before the
    // first check.
    struct Row {
        const char* state;
        std::function<void()> setUp;  // stored record, folder, faults
        std::function<Json()> node;
        // None would mean that nobody was called back; each row expects a definite true or false.
        std::optional<bool> result;
        bool fetched;            // the folder was replaced (the marker is gone)
        const char* debugText;   // after the check
        std::function<std::string()> recordAfter;
    };
    auto same = [&] { return unit; };
    auto storeCurrent = [&] { engine::Settings::setString(key, recordOf(v)); };
    // The rows depend on their order, because each starts with the folder left by the one before.
    // The first row installs the package that "current" needs to find. With server version n, a
    // record of n + 5 counts as current and is kept, while n - 1 leads to a download. On success
    // only node 100 changes, so node 7 keeps version 2; on failure the record stays as it was.
    const Row rows[] = {
        {"no record yet", [&] { engine::Settings::deleteKey(key); g.debugText = "before"; }, same, true, true,
         "Download Completed", [&] { return recordOf(v); }},
        {"current", storeCurrent, same, true, false, "Download Completed", [&] { return recordOf(v); }},
        {"recorded version higher than the server's", [&] { engine::Settings::setString(key, recordOf(n + 5)); }, same,
         true, false, "Download Completed", [&] { return recordOf(n + 5); }},
        {"newer on the server, other nodes kept",
         [&] { engine::Settings::setString(key, R"({"7":{"version":2},"100":{"version":)" + std::to_string(n - 1) + "}}"); },
         same, true, true, "Download Completed",
         [&] { return R"({"7":{"version":2},"100":{"version":)" + engine::jsonDump(v) + "}}"; }},
        {"record says current but the folder is gone", [&] { storeCurrent(); files::removeTree(folder()); }, same, true,
         true, "Download Completed", [&] { return recordOf(v); }},
        {"lesson folder without its configuration", [&] { storeCurrent(); files::removeFile(folder() + "/config.json"); },
         same, true, true, "Download Completed", [&] { return recordOf(v); }},
        {"record not a JSON object", [&] { engine::Settings::setString(key, "{{{"); }, same, true, true,
         "Download Completed", [&] { return recordOf(v); }},
        {"recorded version not a whole number", [&] { engine::Settings::setString(key, recordOf("two")); }, same, true,
         true, "Download Completed", [&] { return recordOf(v); }},
        {"no url", [&] { engine::Settings::deleteKey(key); g.debugText = "before"; },
         [&] {
             // Works on a copy, so the shared unit keeps its url for later rows. Without a url the
             // check gives false before it touches debugText, which still reads "before".
             Json u = unit;
             u.erase("url");
             return u;
         },
         false, false, "before", [] { return std::string(); }},
        {"no connection", [&] { engine::Settings::setString(key, recordOf(n - 1)); },
         [&] {
             Json u = unit;
             // The url points to a port where nothing is expected to answer. The record stays at n
             // - 1, so the next check still sees an old version and tries again.
             u["url"] = "http://127.0.0.1:1/files/packages/100_v1.zip";
             return u;
         },
         false, false, "Download Failed", [&] { return recordOf(n - 1); }},
        {"HTTP error", [&] { engine::Settings::setString(key, recordOf(n - 1)); web.fault("files", devserver::FaultKind::Http500, 1); },
         same, false, false, "Download Failed", [&] { return recordOf(n - 1); }},
        {"truncated download", [&] { engine::Settings::setString(key, recordOf(n - 1)); web.fault("files", devserver::FaultKind::Truncate, 1); },
         same, false, false, "Download Failed", [&] { return recordOf(n - 1); }},
        {"corrupt archive", [&] { engine::Settings::setString(key, recordOf(n - 1)); web.fault("files", devserver::FaultKind::Corrupt, 1); },
         same, false, false, "Download Failed", [&] { return recordOf(n - 1); }},
        {"HTML page", [&] { engine::Settings::deleteKey(key); web.fault("files", devserver::FaultKind::Html, 1); }, same, false,
         false, "Download Failed", [] { return std::string(); }},
    };
    for (const auto& r : rows) {
        // Must come before the marker is written, since a row's set-up may remove the folder.
        r.setUp();
        // Where the set-up removed the folder there is no marker to lose, so the fetched check
        // passes by itself. For that row the config.json check below is what proves the download.
        if (files::isFolder(folder())) {
            ASSERT_TRUE(files::writeText(marker(), "from before"));
        }
        auto got = check(r.node());
        // Both sides are optionals, so a missing callback does not pass for false.
        EXPECT_EQ(got, r.result) << r.state;
        EXPECT_EQ(!files::exists(marker()), r.fetched) << r.state;
        EXPECT_EQ(g.debugText, r.debugText) << r.state;
        EXPECT_EQ(record(), r.recordAfter()) << r.state;
        // Comparing with true keeps an empty optional out of this branch as well as false.
        if (r.result == true) {
            EXPECT_TRUE(files::isFile(folder() + "/config.json")) << r.state;
        } else if (files::isFolder(folder())) {
            EXPECT_TRUE(files::isFile(folder() + "/config.json")) << r.state << ": the old version stays";
        }
        EXPECT_EQ(ToastMessageTool::Instance()->toast.get(), nullptr) << r.state << ": no toast left on show";
    }
}

TEST_F(VersionCheck, UpdateRequiredIsShownWhileItDownloads) {
    // Version 0 lies below the server's, so the check has to download.
    engine::Settings::setString(ConfigService::PREMIUM_UNIT_COVER_PREFKEY, recordOf(0));
    // Holds the package back so that the state in the middle of the download can be seen.
    web.fault("files", devserver::FaultKind::Delay, 1, 300);
    auto* canvas = te.find("Canvas");
    std::optional<bool> got;
    // The helper check is not used here because it pumps to the end, and the toast would be gone
    // by then.
    auto c = canvas->get<Caller>()->startCoroutine(GameService::Instance()->checkVersionUsingKey(
        unit, ConfigService::PREMIUM_UNIT_COVER_PREFKEY, folder(), canvas, [&](bool ok) { got = ok; }));
    // A few frames let the check compare versions and begin its download, but the delayed package
    // has not arrived yet.
    te.frames(2);
    EXPECT_EQ(GameService::Instance()->debugText, "Update required");
    ASSERT_NE(ToastMessageTool::Instance()->toast.get(), nullptr);
    // The toast must hang on the canvas passed by the caller.
    EXPECT_EQ(ToastMessageTool::Instance()->toast->parent(), canvas);
    ASSERT_TRUE(pump([&] { return !c.running(); }, 10.0));
    EXPECT_EQ(got, true);
    EXPECT_EQ(GameService::Instance()->debugText, "Download Completed");
}

TEST_F(VersionCheck, ACallerWhoseSceneClosedIsNotCalledBack) {
    // With no record stored the check has to download, and any record found at the end must have
    // been written by this run.
    engine::Settings::deleteKey(ConfigService::PREMIUM_UNIT_COVER_PREFKEY);
    web.fault("files", devserver::FaultKind::Delay, 1, 300);
    auto* canvas = te.find("Canvas");
    int calls = 0;
    // The handle is not kept, because this coroutine is meant to end with its owner and not by
    // finishing.
    canvas->get<Caller>()->startCoroutine(GameService::Instance()->checkVersionUsingKey(
        unit, ConfigService::PREMIUM_UNIT_COVER_PREFKEY, folder(), canvas, [&](bool) { ++calls; }));
    // The download must be under way before the scene goes; otherwise there would be nothing left
    // to go on without the caller.
    te.frames(2);
    ASSERT_TRUE(te.load("Elsewhere"));
    // The download and unpacking go on without the caller.
    ASSERT_TRUE(pump([&] { return files::isFile(folder() + "/config.json"); }, 10.0));
    // Leaves time for a late callback to show itself before the count is checked.
    te.frames(5);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(record(), "") << "no version is recorded, so the next check fetches it again";
}

TEST_F(VersionCheck, ABumpedPackageIsFetchedAgain) {
    // Installs the package and records its version. The marker written next then tells a second
    // download from none.
    ASSERT_EQ(check(unit), true);
    ASSERT_TRUE(files::writeText(marker(), "v1"));
    EXPECT_EQ(check(unit), true);
    EXPECT_TRUE(files::exists(marker())) << "current: nothing fetched";
    // Raises the version on the server only. The test's unit still holds the old one, so the node
    // has to be fetched again to learn of the change.
    ASSERT_TRUE(web.server().protocol().bumpVersion(100));
    Json bumped = freeUnit(100);
    ASSERT_NE(bumped["version"], unit["version"]);
    EXPECT_EQ(check(bumped), true);
    EXPECT_FALSE(files::exists(marker()));
    // The stored text must equal the new version exactly as the server sent it.
    EXPECT_EQ(record(), recordOf(bumped["version"]));
}

TEST_F(VersionCheck, VisitorsActionsAgainstTheLocalWebService) {
    // The version check sends nothing on a platform it does not know, so a known one is set for
    // this test.
    engine::setPlatformKindOverride(engine::PlatformKind::DesktopLinux);
    std::optional<Json> version, levels, books, global;
    auto* g = GameService::Instance();
    ASSERT_TRUE(runRoutine(g->StartClientVersionCheck([&](std::optional<Json> r) { version = r; })));
    ASSERT_TRUE(runRoutine(g->getLevels([&](std::optional<Json> r) { levels = r; })));
    ASSERT_TRUE(runRoutine(g->getFreeEBookList([&](std::optional<Json> r) { books = r; })));
    ASSERT_TRUE(runRoutine(g->getGlobalPackageInfo([&](std::optional<Json> r) { global = r; })));
    // Passing nothing removes the override again.
    engine::setPlatformKindOverride(std::nullopt);
    ASSERT_TRUE(version);
    EXPECT_TRUE((*version)["app_version"].is_string());
    ASSERT_TRUE(levels);
    EXPECT_FALSE(levels->empty());
    ASSERT_TRUE(books);
    ASSERT_TRUE((*books)["list1"].is_array());
    EXPECT_EQ((*books)["list1"][0]["parent_node_id"], "") << "the root comes first";
    ASSERT_TRUE(global);
    std::optional<bool> unpacked;
    // The url from the package info is passed straight on, so this covers the whole way from the
    // request to the files on disk. The target is the content root, which is unpacked over and not
    // replaced.
    ASSERT_TRUE(runRoutine(g->downloadAndUnzipPackage((*global)["url"].get<std::string>(), GameService::getRootResourceFolderPath(),
                                                      [&](bool ok) { unpacked = ok; }),
                           10.0));
    EXPECT_EQ(unpacked, true);
    // The archive carries its own folder names, so unpacking at the root must put files in the
    // parts folder below the global files path.
    EXPECT_FALSE(files::listFiles(GameService::getGlobalFilesFolderPath() + "parts").empty());
}

}  // namespace
