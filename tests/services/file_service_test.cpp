/*
 * Checks what FileService returns and the exact log lines it writes when loading and saving real
 * files under the test engine's data folder. Each test builds a path below root, starts a log
 * capture where the log matters, and then makes the call, so the capture holds only that call's
 * lines. Counting those lines matters as much as reading them, since each failure must report its
 * own message and no other.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ServiceTestSupport.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "services/FileService.h"

namespace fs = std::filesystem;
using engine::LogKind;

namespace {

class FileServiceTest : public ServiceTest {
protected:
    // Done here and not in a constructor because a fatal ASSERT needs a function returning void.
    // The base fixture has already booted the engine, so its data folder can be used.
    void SetUp() override {
        service = FileService::Instance();
        ASSERT_NE(service, nullptr);
        root = te.dataDir() + "/files";
        fs::create_directories(root);
    }
    // Copies the characters without a terminating zero, so sizes match the text.
    static FileService::Bytes bytes(const std::string& s) { return {s.begin(), s.end()}; }

    FileService* service = nullptr;
    std::string root;
};

TEST_F(FileServiceTest, MissingFolderLogsOnlyTheDirectoryWarning) {
    std::string path = root + "/nowhere/page_1.png";
    engine::LogCapture logs;
    EXPECT_FALSE(service->loadFile(path));
    // One line only: the folder check comes first and ends the load, so the missing file is not
    // reported as well.
    ASSERT_EQ(logs.lines().size(), 1u) << logs.text();
    EXPECT_EQ(logs.lines()[0].kind, LogKind::Warning);
    EXPECT_EQ(logs.lines()[0].text, "Directory does not exist" + path);
}

TEST_F(FileServiceTest, MissingFileLogsOnlyThePlainLine) {
    // The folder exists from SetUp(), so the load gets past the folder check and fails on the
    // file.
    std::string path = root + "/page_1.png";
    engine::LogCapture logs;
    EXPECT_FALSE(service->loadFile(path));
    ASSERT_EQ(logs.lines().size(), 1u) << logs.text();
    EXPECT_EQ(logs.lines()[0].kind, LogKind::Log);
    EXPECT_EQ(logs.lines()[0].text, "File does not exist" + path);
}

TEST_F(FileServiceTest, UnreadableFileGivesTheTwoWarnings) {
    std::string path = root + "/a_folder";
    // A folder in the file's place exists but cannot be read as a file, which brings the load to
    // its read error.
    fs::create_directories(path);
    engine::LogCapture logs;
    EXPECT_FALSE(service->loadFile(path));
    ASSERT_EQ(logs.lines().size(), 2u) << logs.text();
    EXPECT_EQ(logs.lines()[0].kind, LogKind::Warning);
    EXPECT_EQ(logs.lines()[0].text, "Failed To Load Data from: " + FileService::backslashed(path));
    EXPECT_EQ(logs.lines()[1].kind, LogKind::Warning);
    EXPECT_EQ(logs.lines()[1].text.rfind("Error: ", 0), 0u);
    // "Error: " is seven characters long, so a longer line proves that a reason follows it.
    EXPECT_GT(logs.lines()[1].text.size(), 7u);
}

TEST_F(FileServiceTest, SaveMakesMissingFoldersAndLogsTheBackslashedPath) {
    std::string path = root + "/temp/ws/3/draw_top.png";
    engine::LogCapture logs;
    ASSERT_TRUE(service->saveFile(path, bytes("PNG bytes")));
    ASSERT_EQ(logs.lines().size(), 1u) << logs.text();
    EXPECT_EQ(logs.lines()[0].kind, LogKind::Log);
    EXPECT_EQ(logs.lines()[0].text, "Saved Data to: " + FileService::backslashed(path));
    EXPECT_EQ(logs.lines()[0].text.find('/'), std::string::npos);

    auto back = service->loadFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, bytes("PNG bytes"));
    // Only the file itself is left: the temporary copy was renamed over it.
    EXPECT_EQ(engine::files::listFiles(root + "/temp/ws/3"), std::vector<std::string>{"draw_top.png"});
}

TEST_F(FileServiceTest, SaveReplacesAnExistingFile) {
    std::string path = root + "/page.png";
    ASSERT_TRUE(service->saveFile(path, bytes("a much longer first version")));
    // The second content is shorter, so leftover bytes of the first would show in the comparison.
    ASSERT_TRUE(service->saveFile(path, bytes("v2")));
    EXPECT_EQ(*service->loadFile(path), bytes("v2"));
    ASSERT_TRUE(service->saveFile(path, {}));
    // An empty file loads as a present but empty result, unlike a failed load.
    EXPECT_TRUE(service->loadFile(path)->empty());
}

TEST_F(FileServiceTest, SaveFailureGivesTheTwoWarningsAndFalse) {
    ASSERT_TRUE(service->saveFile(root + "/blocker", bytes("a file where a folder should be")));
    const std::string cases[] = {
        root + "/blocker/inside.png",  // the folder cannot be made
        root,                          // the target is a folder
    };
    for (const auto& path : cases) {
        SCOPED_TRACE(path);
        // A new capture in each turn keeps the count at two per path.
        engine::LogCapture logs;
        EXPECT_FALSE(service->saveFile(path, bytes("x")));
        ASSERT_EQ(logs.lines().size(), 2u) << logs.text();
        EXPECT_EQ(logs.lines()[0].kind, LogKind::Warning);
        EXPECT_EQ(logs.lines()[0].text, "Failed To Save Data to: " + FileService::backslashed(path));
        EXPECT_EQ(logs.lines()[1].kind, LogKind::Warning);
        EXPECT_EQ(logs.lines()[1].text.rfind("Error: ", 0), 0u);
    }
    EXPECT_TRUE(fs::is_directory(root));
    // The failed save onto the folder must also leave no temporary file beside it.
    EXPECT_FALSE(fs::exists(root + ".saving"));
}

}  // namespace
