// Pictures and sounds out of the store, and the second copy of the zip operations.
#include <gtest/gtest.h>

#include "GameTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/io/Files.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "services/ZipService.h"

namespace files = engine::files;
using AudioType = GameService::AudioType;

namespace {

// The source folder comes from a build-time macro, so the fixtures are found whatever the working
// directory is.
std::string fixture(const std::string& name) { return std::string(LUMORA_SOURCE_DIR) + "/tests/fixtures/game/" + name; }

// Makes a valid PNG of one colour in memory, so a test can choose the size it later expects back.
std::vector<std::uint8_t> pngOf(int w, int h) {
    auto t = engine::Texture::create(w, h);
    t->fill(engine::Color(0.8f, 0.5f, 0.2f, 1.0f));
    return t->encodePng();
}

// Loads audio clips and notes when the callback came as well as what it brought, because one path
// through loadAudioClip answers at once and the other on a later frame.
class Media : public gametest::GameServiceTest {
protected:
    struct Loaded {
        int calls = 0;
        engine::AudioClipPtr clip;
    };
    // Starts the load and reports what the callback got before the routine first waited, then
    // what it got in the end.
    std::pair<Loaded, Loaded> load(const std::string& path, AudioType type) {
        // Shared with the callback, so a call that comes after pump has given up still writes to a
        // live object.
        auto got = std::make_shared<Loaded>();
        auto c = engine::startTask(game().loadAudioClip(path, type, [got](engine::AudioClipPtr clip) {
            ++got->calls;
            got->clip = std::move(clip);
        }));
        // This copy must be taken before pump runs any frames; afterwards an immediate answer
        // could not be told from a late one.
        Loaded atOnce = *got;
        EXPECT_TRUE(testsupport::pump([&] { return !c.running(); }));
        return {atOnce, *got};
    }
};

TEST_F(Media, OggClipsOffAndroid) {
    // Together with the OGGVORBIS type this selects direct decoding. The next test shows that
    // Android, or another type, goes through a request instead.
    engine::setPlatformKindOverride(engine::PlatformKind::DesktopLinux);
    auto [atOnce, end] = load(fixture("tiny.ogg"), AudioType::OGGVORBIS);
    EXPECT_EQ(atOnce.calls, 1) << "decoded before the routine first waits";
    ASSERT_TRUE(atOnce.clip);
    EXPECT_EQ(atOnce.clip->channels(), 1);
    EXPECT_EQ(atOnce.clip->frequency(), 16000);
    // A quarter of a second at 16000 samples a second is 4000 samples; the tolerance accepts 0.23
    // to 0.27 seconds.
    EXPECT_NEAR(atOnce.clip->length(), 0.25f, 0.02f);
    EXPECT_FALSE(atOnce.clip->streamed());

    // On this path a damaged file and a missing one end alike: one immediate call with a null
    // clip, and a log line.
    for (const char* bad : {"corrupt.ogg", "no-such.ogg"}) {
        engine::LogCapture log;
        auto [first, last] = load(fixture(bad), AudioType::OGGVORBIS);
        EXPECT_EQ(first.calls, 1) << bad;
        EXPECT_FALSE(first.clip) << bad;
        EXPECT_TRUE(log.contains("loadAudioClip")) << bad;
    }
}

TEST_F(Media, ClipsThroughALocalRequest) {
    struct Case {
        engine::PlatformKind platform;
        AudioType type;
        const char* file;
        int calls;  // a failed request calls nobody
        bool clip;
    };
    // Here a missing file and a damaged one differ. A missing file fails the request and calls
    // nobody, while corrupt.ogg is read, fails to decode and calls back with a null clip. The last
    // row passes WAV for an Ogg file and still gets a clip.
    const Case cases[] = {
        {engine::PlatformKind::Android, AudioType::OGGVORBIS, "tiny.ogg", 1, true},
        {engine::PlatformKind::Android, AudioType::OGGVORBIS, "no-such.ogg", 0, false},
        {engine::PlatformKind::Android, AudioType::OGGVORBIS, "corrupt.ogg", 1, false},
        {engine::PlatformKind::DesktopLinux, AudioType::MPEG, "no-such.mp3", 0, false},
        {engine::PlatformKind::DesktopLinux, AudioType::WAV, "tiny.ogg", 1, true},
    };
    for (const auto& c : cases) {
        engine::setPlatformKindOverride(c.platform);
        engine::LogCapture log;
        auto [atOnce, end] = load(fixture(c.file), c.type);
        EXPECT_EQ(atOnce.calls, 0) << c.file << ": a request answers on a later frame";
        EXPECT_EQ(end.calls, c.calls) << c.file;
        EXPECT_EQ(static_cast<bool>(end.clip), c.clip) << c.file;
        // The log line is checked only for rows whose request failed, since a caller gets no other
        // sign of the failure.
        if (c.calls == 0) {
            EXPECT_TRUE(log.contains("Cannot find the file")) << c.file;
        }
    }
}

TEST_F(Media, PicturesFromFiles) {
    std::string good = GameService::getResourceFolderPath(5) + "/1_1.png";
    std::string bad = GameService::getResourceFolderPath(5) + "/1_2.png";
    ASSERT_TRUE(files::writeBytes(good, pngOf(40, 30)));
    ASSERT_TRUE(files::writeText(bad, "not a picture"));

    auto sprite = GameService::loadSpriteFromFile(good);
    ASSERT_TRUE(sprite);
    // The sprite covers the whole 40 by 30 picture, with its pivot in the middle.
    EXPECT_EQ(sprite->rect(), (engine::Rect{0, 0, 40, 30}));
    EXPECT_EQ(sprite->pivot(), glm::vec2(0.5f, 0.5f));
    {
        // The capture has its own block, so it sees the log of this one load and nothing from the
        // loads after it.
        engine::LogCapture log;
        EXPECT_FALSE(GameService::loadSpriteFromFile(bad));
        EXPECT_TRUE(log.contains("Picture does not decode"));
    }
    // An empty path and a path to no file both return null.
    EXPECT_FALSE(GameService::loadSpriteFromFile(""));
    EXPECT_FALSE(GameService::loadSpriteFromFile(good + ".missing"));

    // The scene must be registered before te.load can open it by name. The Image sits on a child
    // of the canvas, hence the path Canvas/Cover.
    engine::SceneManager::registerScene("Pictures", [](engine::Scene& s) {
        auto& canvas = s.create("Canvas");
        canvas.add<engine::Canvas>();
        canvas.createChild("Cover").add<engine::Image>();
    });
    ASSERT_TRUE(te.load("Pictures"));
    auto* image = te.find("Canvas/Cover")->get<engine::Image>();
    game().setImageSprite(image, good);
    ASSERT_TRUE(image->sprite());
    // Kept to compare identity later: after two failed loads the image must hold this same sprite,
    // not an equal copy or null.
    auto shown = image->sprite();
    game().setImageSprite(image, bad);
    game().setImageSprite(image, good + ".missing");
    EXPECT_EQ(image->sprite(), shown) << "a file that does not show leaves the image as it was";
}

TEST_F(Media, ZipServicePacksAndUnpacksFolders) {
    auto* zips = ZipService::Instance();
    ASSERT_NE(zips, nullptr);
    // The pack has one file at the top and one two folders down, so the archive has to keep
    // relative paths.
    std::string from = files::join(te.dataDir(), "pack");
    ASSERT_TRUE(files::writeText(from + "/config.json", "{}"));
    ASSERT_TRUE(files::writeText(from + "/word/1/a.ogg", "sound"));
    std::string archive = files::join(te.dataDir(), "out.zip");
    ASSERT_TRUE(zips->createZip(from, archive));

    // The target already holds a file that is not in the archive. It must survive, unlike with
    // unpackPackage, which replaces a lesson folder whole.
    std::string into = files::join(te.dataDir(), "unpacked");
    ASSERT_TRUE(files::writeText(into + "/kept.txt", "kept"));
    ASSERT_TRUE(zips->unzipFileStream(*files::readBytes(archive), into));
    EXPECT_EQ(files::readText(into + "/word/1/a.ogg"), "sound");
    EXPECT_EQ(files::readText(into + "/kept.txt"), "kept") << "nothing is deleted first";

    engine::LogCapture log;
    // Bytes that are no zip, and a source folder that does not exist, both report failure by
    // returning false.
    EXPECT_FALSE(zips->unzipFileStream({'<', 'h', 't', 'm', 'l', '>'}, into));
    EXPECT_FALSE(zips->createZip(files::join(te.dataDir(), "none"), archive));
}

}  // namespace
