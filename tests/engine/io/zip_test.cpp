// Zip reading, safe unpacking and writing, with archives built in each test. Hostile archives are
// made with libzip directly, so they do not depend on our own writer.
#include <gtest/gtest.h>
#include <zip.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/io/Zip.h"

namespace fs = std::filesystem;
using namespace engine;
using engine::zip::Bytes;

namespace {

// One entry for makeZip. For a Symlink, data holds the link target, as zip archives store it; for
// a Folder it is ignored.
struct Item {
    std::string name;
    std::string data;
    enum Kind { File, Folder, Symlink } kind = File;
    bool deflate = false;
};

// Builds the archive in a growing memory buffer owned by libzip, then copies it out. Names go in
// just as given, so a test can create entries such as ../x.
Bytes makeZip(const std::vector<Item>& items) {
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
    zip_t* za = zip_open_from_source(src, ZIP_TRUNCATE, &err);
    // The opened archive takes over src and releases it on close. This extra reference keeps the
    // buffer alive so it can be read afterwards; zip_source_free below gives it back.
    zip_source_keep(src);
    for (const auto& it : items) {
        if (it.kind == Item::Folder) {
            zip_dir_add(za, it.name.c_str(), 0);
            continue;
        }
        // The last argument 0 means libzip neither copies nor frees the data. It is read only at
        // zip_close, so the items must live until then.
        zip_source_t* s = zip_source_buffer(za, it.data.data(), it.data.size(), 0);
        zip_int64_t idx = zip_file_add(za, it.name.c_str(), s, 0);
        EXPECT_GE(idx, 0) << it.name;
        // Set explicitly, because libzip would otherwise choose the method itself, and several
        // tests depend on the data being stored as it is.
        zip_set_file_compression(za, idx, it.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
        // On Unix the file mode sits in the upper 16 bits of the external attributes. The link
        // type there is the only thing that tells this entry from an ordinary file.
        if (it.kind == Item::Symlink)
            zip_file_set_external_attributes(za, idx, 0, ZIP_OPSYS_UNIX, zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    // The entries are compressed and written here and not when they are added, so a failure would
    // show at this call.
    EXPECT_EQ(zip_close(za), 0);
    zip_source_open(src);
    // Seeking to the end and asking for the position gives the archive's size, then the source is
    // rewound for one full read.
    zip_source_seek(src, 0, SEEK_END);
    Bytes out(static_cast<std::size_t>(zip_source_tell(src)));
    zip_source_seek(src, 0, SEEK_SET);
    zip_source_read(src, out.data(), out.size());
    zip_source_close(src);
    zip_source_free(src);
    return out;
}

std::string readText(const fs::path& p) { return files::readText(p.string()).value_or("<missing>"); }

// A bitwise CRC-32 kept separate from libzip, so the checksums in written archives are compared
// with an independent result.
std::uint32_t crc32Of(const std::string& s) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : s) {
        c ^= b;
        // 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is mixed in only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// Gives each test an empty folder named after the process and the test, so tests running side by
// side do not share files. The log is captured for the life of the fixture; a test that checks
// messages in a loop clears it on each turn.
class ZipTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("lumora_zip_test_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An aborted earlier run may have left a folder under the same name, and leftovers would
        // upset the checks that a file does not exist.
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
    LogCapture logs_;
};

}  // namespace

TEST_F(ZipTest, ReaderListsEntriesOfAnArchiveInMemory) {
    auto reader = zip::ZipReader::open(makeZip({{"config.json", "{\"version\":3}"},
                                                {"word/", "", Item::Folder},
                                                {"word/12/cat.png", std::string(5000, 'c'), Item::File, true}}));
    ASSERT_TRUE(reader);
    const auto& e = reader->entries();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].name, "config.json");
    EXPECT_TRUE(e[0].stored);
    EXPECT_TRUE(e[1].isDirectory);
    EXPECT_EQ(e[2].name, "word/12/cat.png");
    EXPECT_EQ(e[2].size, 5000u);
    // Five thousand equal letters deflate well, so a smaller size shows that compressedSize is not
    // just a copy of size.
    EXPECT_LT(e[2].compressedSize, 5000u);
    EXPECT_FALSE(e[2].stored);
    auto bytes = reader->read("word/12/cat.png");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), std::string(5000, 'c'));
}

TEST_F(ZipTest, UnpacksNestedEntriesOverwritesAndKeepsOtherFiles) {
    fs::path target = root_ / "res" / "12";
    // Two files exist before unpacking: one shares its name with an entry and must be replaced,
    // the other is not in the archive and must stay.
    files::writeText((target / "config.json").string(), "old");
    files::writeText((target / "old_only.txt").string(), "stays");
    auto result = zip::unpackToFolder(makeZip({{"config.json", "{\"version\":4}"},
                                               {"word/", "", Item::Folder},
                                               {"empty/", "", Item::Folder},
                                               {"word/12/cat.png", "png bytes", Item::File, true},
                                               {"word\\13\\dog.ogg", "ogg bytes"},
                                               {"res/57/extra/bkgnd.png", "bkgnd"}}),
                                      target.string());
    ASSERT_TRUE(result.ok) << result.error;
    // Six entries go in, but word/ and empty/ are folders and do not count.
    EXPECT_EQ(result.filesWritten, 4u);
    EXPECT_TRUE(result.refused.empty());
    EXPECT_EQ(readText(target / "config.json"), "{\"version\":4}");
    EXPECT_EQ(readText(target / "old_only.txt"), "stays");
    EXPECT_EQ(readText(target / "word/12/cat.png"), "png bytes");
    EXPECT_EQ(readText(target / "word/13/dog.ogg"), "ogg bytes");  // a backslash separates folders
    EXPECT_EQ(readText(target / "res/57/extra/bkgnd.png"), "bkgnd");
    EXPECT_FALSE(fs::exists(target / "empty"));  // directory entries are skipped
}

// A name is judged one path step at a time. Only a step that is exactly two dots is refused, so
// a..b passes, while a/../b fails even though it would end up inside the folder. Backslashes count
// as separators, empty and single-dot steps are dropped, and a name with nothing left gives none.
TEST_F(ZipTest, EntryNamesAreCheckedStepByStep) {
    struct Case {
        const char* name;
        std::optional<std::string> path;
    } cases[] = {
        {"config.json", "config.json"},
        {"word/12/cat.png", "word/12/cat.png"},
        {"word\\12\\cat.png", "word/12/cat.png"},
        {"./a//b", "a/b"},
        {"a..b/c..", "a..b/c.."},
        {"../x", std::nullopt},
        {"..\\x", std::nullopt},
        {"a/../b", std::nullopt},
        {"a/b/..", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"\\abs", std::nullopt},
        {"C:/Windows/x", std::nullopt},
        {"c:x", std::nullopt},
        {"", std::nullopt},
        {"./", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(zip::safeEntryPath(c.name), c.path) << c.name;
}

TEST_F(ZipTest, UnsafeEntriesAndSymbolicLinksAreNotWritten) {
    // The target is named 12 so that ../123 leads to a sibling whose path begins with the same
    // characters. A plain comparison of path prefixes would wrongly take it for a place inside the
    // target.
    fs::path target = root_ / "res" / "12";
    auto result = zip::unpackToFolder(makeZip({{"../x", "up"},
                                               {"../123/evil.txt", "sibling with a longer name"},
                                               {"/abs.txt", "absolute"},
                                               {"C:/drive.txt", "drive"},
                                               {"a/../../y", "climbs"},
                                               {"link", "/etc/passwd", Item::Symlink},
                                               {"ok.txt", "fine"}}),
                                      target.string());
    // Refused entries do not fail the unpacking: the rest is still written and the refused names
    // are listed in archive order, spelled as in the archive.
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.filesWritten, 1u);
    EXPECT_EQ(result.refused, (std::vector<std::string>{"../x", "../123/evil.txt", "/abs.txt", "C:/drive.txt",
                                                        "a/../../y", "link"}));
    EXPECT_EQ(readText(target / "ok.txt"), "fine");
    EXPECT_FALSE(fs::exists(root_ / "res" / "x"));
    EXPECT_FALSE(fs::exists(root_ / "res" / "123"));
    EXPECT_FALSE(fs::exists(root_ / "y"));
    EXPECT_FALSE(fs::exists(target / "link"));
    EXPECT_FALSE(fs::exists("/abs.txt"));
    // One log line for each of the six refused names.
    EXPECT_EQ(logs_.count("Zip entry not written"), 6);
}

TEST_F(ZipTest, NeverWritesThroughALinkAlreadyInTheFolder) {
    fs::path target = root_ / "pkg", outside = root_ / "outside.txt";
    files::writeText(outside.string(), "precious");
    fs::create_directories(target);
    // The entry name itself is harmless here; the danger is the link on disk, since opening
    // cover.png for writing would normally follow it and overwrite outside.txt.
    fs::create_symlink(outside, target / "cover.png");
    auto result = zip::unpackToFolder(makeZip({{"cover.png", "overwrite?"}}), target.string());
    // Unlike a refused name, this makes the whole result a failure.
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(readText(outside), "precious");
}

TEST_F(ZipTest, ArchivesThatAreNotZipFail) {
    Bytes good = makeZip({{"a.txt", std::string(2000, 'a')}, {"b.txt", "b"}});
    std::string html = "<!DOCTYPE html><html><body>502 Bad Gateway</body></html>";
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"truncated", Bytes(good.begin(), good.begin() + good.size() / 2)},
        {"html page", Bytes(html.begin(), html.end())},
        {"empty", Bytes{}},
    };
    for (auto& c : cases) {
        logs_.clear();
        fs::path target = root_ / c.what;
        EXPECT_FALSE(zip::ZipReader::open(c.bytes)) << c.what;
        auto result = zip::unpackToFolder(c.bytes, target.string());
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_NE(result.error.find("not a readable zip archive"), std::string::npos) << result.error;
        EXPECT_TRUE(logs_.contains("Cannot unpack archive into")) << c.what;
        // The archive has to be opened before the target folder is made, or a failed unpack would
        // leave an empty folder behind.
        EXPECT_FALSE(fs::exists(target)) << c.what;
    }
}

TEST_F(ZipTest, DamagedEntryDataIsAReadFailure) {
    std::string payload(4000, 'p');
    // Both entries are stored, so the payload appears unchanged in the archive and can be found by
    // a plain search.
    Bytes bytes = makeZip({{"first.txt", "first"}, {"data.bin", payload}});
    // Flip a byte inside the stored data of the second entry: its CRC-32 no longer matches.
    std::string all(bytes.begin(), bytes.end());
    std::size_t at = all.find(payload);
    ASSERT_NE(at, std::string::npos);
    // Offset 100 is well inside the payload, so the headers stay valid and the archive still
    // opens. The damage shows only when the entry is read.
    bytes[at + 100] ^= 0xFF;
    auto result = zip::unpackToFolder(bytes, (root_ / "t").string());
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("data.bin"), std::string::npos) << result.error;
    EXPECT_EQ(readText(root_ / "t" / "first.txt"), "first");  // what came before stays
    EXPECT_FALSE(fs::exists(root_ / "t" / "data.bin"));       // no half-written file
}

TEST_F(ZipTest, WriteErrorIsAFailure) {
    fs::path target = root_ / "t";
    // A regular file named word blocks the folder that word/12/cat.png needs.
    files::writeText((target / "word").string(), "a file where a folder is needed");
    auto result = zip::unpackToFolder(makeZip({{"word/12/cat.png", "x"}}), target.string());
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("cannot make the folder"), std::string::npos) << result.error;
}

TEST_F(ZipTest, BombsOverTheLimitsWriteNothing) {
    // One MiB of zeros deflates to about a thousandth of its size, so three entries fit in under
    // 20000 bytes while unpacking to 3 MiB.
    std::string mib(1 << 20, '\0');
    Bytes bomb = makeZip({{"a.bin", mib, Item::File, true}, {"b.bin", mib, Item::File, true}, {"c.bin", mib, Item::File, true}});
    EXPECT_LT(bomb.size(), 20000u);
    zip::UnpackLimits limits;
    // The cap is 2 MiB, so a.bin alone would fit. That it is missing afterwards shows the total is
    // checked before the first write.
    limits.maxTotalBytes = 2 << 20;
    auto result = zip::unpackToFolder(bomb, (root_ / "bomb").string(), limits);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("over the limit"), std::string::npos) << result.error;
    EXPECT_FALSE(fs::exists(root_ / "bomb" / "a.bin"));

    std::vector<Item> many;
    for (int i = 0; i < 5; ++i) many.push_back({"f" + std::to_string(i), "x"});
    // Back to the defaults, so that only the entry count, five against four, can trip the next
    // check.
    limits = {};
    limits.maxEntries = 4;
    result = zip::unpackToFolder(makeZip(many), (root_ / "many").string(), limits);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("too many entries"), std::string::npos) << result.error;
    EXPECT_FALSE(fs::exists(root_ / "many" / "f0"));
}

// Unpacks about 7 MB with a time budget of zero, the smallest slice a caller can ask for. Each
// step must still move forward, and the outcome must match that of an unpack done in one go.
TEST_F(ZipTest, SlicedUnpackHandsBackControlAndEndsTheSame) {
    // The fixed seed gives the same data on every run.
    std::mt19937 rng(7);
    std::vector<Item> items;
    for (int i = 0; i < 12; ++i) {
        std::string data(600 * 1024, '\0');
        // Sixteen possible values carry four bits per byte, so deflate can save roughly half and
        // still has real work to do.
        for (auto& ch : data) ch = char(rng() % 16);  // compressible, but not trivially
        // Even indexes are deflated and odd ones stored, so both ways of reading are cut into
        // slices.
        items.push_back({"word/" + std::to_string(i) + "/sound.ogg", data, Item::File, i % 2 == 0});
    }
    zip::Unpacker unpacker(makeZip(items), (root_ / "sliced").string());
    int steps = 0;
    float last = 0.0f;
    // A true return means the work has ended, well or badly, so the result is looked at only after
    // the loop.
    while (!unpacker.step(std::chrono::microseconds(0))) {
        ++steps;
        EXPECT_GE(unpacker.progress(), last);
        last = unpacker.progress();
        // Turns a step that makes no headway into a failure instead of an endless loop.
        ASSERT_LT(steps, 100000);
    }
    // With twelve entries, more than twelve unfinished steps means control came back within an
    // entry and not just between entries.
    EXPECT_GT(steps, 12);  // a big entry spans several slices
    const auto& result = unpacker.result();
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.filesWritten, 12u);
    EXPECT_EQ(result.bytesWritten, 12u * 600 * 1024);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(readText(root_ / "sliced" / "word" / std::to_string(i) / "sound.ogg"), items[i].data);
    EXPECT_FLOAT_EQ(unpacker.progress(), 1.0f);
}

TEST_F(ZipTest, WriterMakesStoredEntriesThatLibzipAndUnzipAccept) {
    // An hour in the past, so a writer that used the current time instead would miss by 3600
    // seconds, far over the tolerance of 2 below.
    std::time_t stamp = std::time(nullptr) - 3600;
    zip::ZipWriter writer;
    writer.addBytes("config.json", Bytes{'{', '}'}, stamp);
    std::string png(3000, 'q');
    writer.addBytes("word\\12\\cat.png", Bytes(png.begin(), png.end()), stamp);
    files::writeText((root_ / "src.txt").string(), "from a file");
    writer.addFile("res/57/extra/a.txt", (root_ / "src.txt").string(), stamp);
    fs::path archive = root_ / "out" / "57.zip";
    // The target already exists, so writeTo has to replace it and not add to it.
    files::writeText(archive.string(), "an older archive");
    ASSERT_TRUE(writer.writeTo(archive.string()));

    auto bytes = files::readBytes(archive.string());
    ASSERT_TRUE(bytes);
    auto reader = zip::ZipReader::open(*bytes);
    ASSERT_TRUE(reader);
    const auto& e = reader->entries();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[1].name, "word/12/cat.png");
    EXPECT_EQ(e[2].name, "res/57/extra/a.txt");
    const std::string contents[] = {"{}", png, "from a file"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(e[i].stored) << e[i].name;
        EXPECT_EQ(e[i].size, contents[i].size());
        // For a stored entry the compressed size equals the plain size.
        EXPECT_EQ(e[i].compressedSize, contents[i].size());
        EXPECT_EQ(e[i].crc, crc32Of(contents[i])) << e[i].name;
        EXPECT_LE(std::llabs(static_cast<long long>(e[i].modified - stamp)), 2);  // DOS time: 2 s steps
    }
    // unzip tests each entry's checksum and exits with 0 only if all is well, which gives a second
    // opinion from a program that does not use libzip. It must be installed for this test to pass.
    std::string cmd = "unzip -tq '" + archive.string() + "' > /dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);

    // Asking for the bytes after writeTo shows that writing does not use up the collected entries.
    auto inMemory = writer.toBytes();
    ASSERT_TRUE(inMemory);
    auto again = zip::ZipReader::open(*inMemory);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->entries().size(), 3u);
}

TEST_F(ZipTest, FolderArchiveHasOneEntryPerFileAndNoFolderEntries) {
    fs::path lesson = root_ / "inner" / "57";
    files::writeText((lesson / "config.json").string(), "{}");
    files::writeText((lesson / "1_60.png").string(), "cover");
    files::writeText((lesson / "word" / "12" / "cat.png").string(), "cat");
    files::writeText((lesson / "res" / "60" / "extra" / "bkgnd.png").string(), "bkgnd");
    fs::create_directories(lesson / "res" / "61");  // an empty folder leaves no trace
    // The Desktop folder does not exist yet, so zipFolder has to make the parent of the archive.
    fs::path archive = root_ / "Desktop" / "57.zip";
    ASSERT_TRUE(zip::zipFolder(lesson.string(), archive.string()));

    auto reader = zip::ZipReader::open(*files::readBytes(archive.string()));
    ASSERT_TRUE(reader);
    std::vector<std::string> names;
    for (const auto& e : reader->entries()) {
        names.push_back(e.name);
        EXPECT_FALSE(e.isDirectory);
        EXPECT_TRUE(e.stored);
    }
    // File systems list folders in no fixed order, so this exact sequence needs sorting by the
    // full entry name: 1_60.png comes before config.json because digits sort before letters.
    EXPECT_EQ(names, (std::vector<std::string>{"1_60.png", "config.json", "res/60/extra/bkgnd.png", "word/12/cat.png"}));
    std::string cmd = "unzip -tq '" + archive.string() + "' > /dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);

    // Unpacking the archive elsewhere closes the circle from folder to zip and back.
    auto result = zip::unpackToFolder(*files::readBytes(archive.string()), (root_ / "back").string());
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(readText(root_ / "back" / "word" / "12" / "cat.png"), "cat");
}
