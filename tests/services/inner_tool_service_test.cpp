/*
 * Runs InnerToolService's folder deletion against real directories under the test engine's data
 * folder. The trees carry read-only permissions and symbolic links, two cases where a delete can
 * stop half way or reach too far. No return value of deleteFolder is read here, so a test judges
 * it by what is left on disk and by the captured log lines.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ServiceTestSupport.h"
#include "authoring_tool/InnerToolService.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

// Mode 0440: nobody may write.
constexpr fs::perms kReadOnlyFile = fs::perms::owner_read | fs::perms::group_read;
// Mode 0500: the owner can list and enter the folder, but an ordinary user cannot remove an entry
// from it until the write bit is back.
constexpr fs::perms kReadOnlyFolder = fs::perms::owner_read | fs::perms::owner_exec;

class InnerToolServiceTest : public ServiceTest {
protected:
    void SetUp() override {
        service = InnerToolService::Instance();
        ASSERT_NE(service, nullptr);
        work = fs::path(te.dataDir()) / "inner";
    }
    void TearDown() override {
        // Leave nothing the engine's own clean-up could trip on.
        std::error_code ec;
        // Bits are added to the ones present, and the error_code overloads keep a refused change
        // from throwing out of the teardown.
        for (auto& e : fs::recursive_directory_iterator(te.dataDir(), ec))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }

    InnerToolService* service = nullptr;
    fs::path work;
};

TEST_F(InnerToolServiceTest, RemovesATreeWithReadOnlyFilesInReadOnlyFolders) {
    fs::path lesson = work / "lesson_12";
    fs::create_directories(lesson / "res" / "word" / "cat");
    writeFile(lesson / "config.json", "{}");
    writeFile(lesson / "res" / "cover.png", "png");
    writeFile(lesson / "res" / "word" / "cat" / "cat.mp3", "mp3");
    // Permissions are tightened after the files are written, because a 0500 folder takes no new
    // entries from an ordinary user.
    fs::permissions(lesson / "res" / "word" / "cat" / "cat.mp3", kReadOnlyFile);
    fs::permissions(lesson / "res" / "word" / "cat", kReadOnlyFolder);
    fs::permissions(lesson / "res" / "cover.png", kReadOnlyFile);
    fs::permissions(lesson / "res", kReadOnlyFolder);
    fs::create_directories(work / "lesson_13");

    engine::LogCapture logs;
    service->deleteFolder(lesson.string());
    EXPECT_FALSE(fs::exists(lesson));
    EXPECT_TRUE(fs::is_directory(work / "lesson_13"));  // a sibling stays
    EXPECT_TRUE(logs.lines().empty()) << logs.text();
}

TEST_F(InnerToolServiceTest, ALinkIsRemovedNotFollowed) {
    fs::path outside = fs::path(te.dataDir()) / "keep";
    fs::create_directories(outside);
    writeFile(outside / "precious.txt", "keep me");
    fs::permissions(outside / "precious.txt", kReadOnlyFile);
    fs::create_directories(work / "lesson");
    fs::create_directory_symlink(outside, work / "lesson" / "linked_folder");
    fs::create_symlink(outside / "precious.txt", work / "lesson" / "linked_file");

    service->deleteFolder((work / "lesson").string());
    EXPECT_FALSE(fs::exists(work / "lesson"));
    ASSERT_TRUE(fs::exists(outside / "precious.txt"));
    // Had the delete loosened permissions through linked_file, the write bit would now be set on
    // the target.
    EXPECT_EQ(fs::status(outside / "precious.txt").permissions() & fs::perms::owner_write, fs::perms::none);
}

TEST_F(InnerToolServiceTest, AMissingFolderIsAnErrorNotACrash) {
    engine::LogCapture logs;
    service->deleteFolder((work / "not_there").string());
    // The assert stops the test before lines()[0] is read from an empty list.
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_EQ(logs.lines()[0].kind, engine::LogKind::Error);
}

}  // namespace
