/*
 * Builds a small assets folder on disk and reads it back through the resource loader. Callers name
 * a resource by its path below the assets folder without an extension. Sprites come from a cache
 * after the first load, which is why the cache is cleared once the folder is set.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/io/ImageCodec.h"
#include "engine/platform/AppPaths.h"
#include "engine/platform/Resources.h"
#include "engine/testing/TestEngine.h"

using namespace engine;

TEST(Resources, LoadsByPathWithoutExtensionAndListsFoldersByName) {
    testkit::TestEngine te;
    std::string root = files::join(te.dataDir(), "assets");
    auto encoded = encodePng(ImageData{4, 4, std::vector<std::uint8_t>(4 * 4 * 4, 200)});
    ASSERT_TRUE(encoded);
    const auto& png = *encoded;
    // "Words/image/" takes 12 characters, so n[12] is the first letter of the file name: 'n' picks
    // notes.txt, which gets one plain byte instead of a picture.
    for (const char* n : {"Words/image/dog.png", "Words/image/cat.png", "Words/image/notes.txt"})
        ASSERT_TRUE(files::writeBytes(files::join(root, n), n[12] == 'n' ? std::vector<std::uint8_t>{'x'} : png));
    ASSERT_TRUE(files::writeText(files::join(root, "Data/list.json"), "{\"a\":1}"));
    paths::setBuiltinAssetsFolder(root);
    Resources::clearCache();

    auto cat = Resources::loadSprite("Words/image/cat");
    ASSERT_TRUE(cat);
    EXPECT_EQ(Resources::loadSprite("Words/image/cat")->texture(), cat->texture()) << "pictures are cached";
    EXPECT_EQ(Resources::loadText("Data/list").value_or(""), "{\"a\":1}");

    auto all = Resources::loadAllSprites("Words/image/");
    // Three files were written, but notes.txt is no picture. The order is by name: cat comes first
    // although dog was written before it.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].first, "cat");
    EXPECT_EQ(all[1].first, "dog");

    LogCapture log;
    EXPECT_FALSE(Resources::loadSprite("Words/image/cow"));
    EXPECT_FALSE(Resources::loadText("../settings"));
    EXPECT_TRUE(log.contains("refused"));
    paths::setBuiltinAssetsFolder("");
}
