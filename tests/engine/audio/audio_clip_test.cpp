/*
 * Checks that AudioClip turns encoded bytes or a file into the right samples, and that bad input
 * gives no clip but one logged error. Ogg and WAV input is encoded on the spot by the fixtures, so
 * the expected length and level follow from the same numbers that made the sound; the MP3 comes
 * from a file in the source tree. Lossy formats are compared by length and loudness, WAV sample by
 * sample. The last test decodes the same bytes whole and streamed and compares a window of both.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SoundFixtures.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"

using engine::AudioClip;

namespace {

// Root mean square over the interleaved samples, with the channels taken together. An empty span
// gives 0 instead of a division by zero, so a clip without data fails the level check with a plain
// number.
double rms(std::span<const float> s) {
    double sum = 0.0;
    for (float v : s) sum += static_cast<double>(v) * v;
    return s.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(s.size()));
}

struct OggCase {
    int channels;
    int frequency;
    double seconds;
};

class OggLength : public ::testing::TestWithParam<OggCase> {};

TEST_P(OggLength, DecodesToTheEncodedLength) {
    const auto c = GetParam();
    auto bytes = fixtures::encodeOggVorbis(fixtures::sine(c.seconds, c.frequency, c.channels), c.channels, c.frequency);
    std::string error;
    auto clip = AudioClip::fromBytes(bytes, "tone.ogg", &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_EQ(clip->frequency(), c.frequency);
    // samples() counts frames per channel: the stereo case of 0.2 s at 22050 Hz expects 4410, not
    // 8820. The match is exact, so encoder padding left at the end would fail here.
    EXPECT_EQ(clip->samples(), std::llround(c.seconds * c.frequency));
    EXPECT_FLOAT_EQ(clip->length(), static_cast<float>(c.seconds));
    // A sine at 0.5 has an RMS of 0.354; lossy coding keeps it close.
    EXPECT_NEAR(rms(clip->data()), 0.5 / std::sqrt(2.0), 0.03);
}

INSTANTIATE_TEST_SUITE_P(Clips, OggLength,
                         ::testing::Values(OggCase{1, 44100, 1.5}, OggCase{2, 22050, 0.2}, OggCase{1, 48000, 3.0}));

TEST(AudioClip, LoadsFromAPathWithOrWithoutFileScheme) {
    auto dir = fixtures::scratchFolder("clip-paths");
    auto path = engine::files::join(dir, "word.ogg");
    ASSERT_TRUE(engine::files::writeBytes(path, fixtures::encodeOggVorbis(fixtures::sine(0.5, 22050, 1), 1, 22050)));
    // Both spellings lead to the same file, whose 0.5 s at 22050 Hz make 11025 frames.
    for (const std::string& address : {path, "file://" + path}) {
        auto clip = AudioClip::load(address);
        ASSERT_TRUE(clip) << address;
        EXPECT_EQ(clip->samples(), 11025) << address;
    }
}

TEST(AudioClip, DecodesTheMp3Fixture) {
    std::string error;
    auto clip = AudioClip::load(std::string(LUMORA_SOURCE_DIR) + "/tests/fixtures/av/tone_440hz_half_second.mp3", &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frequency(), 22050);
    // The encoder's delay and padding are trimmed (gapless), so the length is the tone's own.
    EXPECT_NEAR(clip->length(), 0.5, 0.002);
    EXPECT_NEAR(rms(clip->data()), 0.125 / std::sqrt(2.0), 0.01);  // the tool's tone has amplitude 1/8
}

struct WavCase {
    fixtures::WavEncoding encoding;
    float tolerance;  // one quantisation step
};

class WavDecode : public ::testing::TestWithParam<WavCase> {};

TEST_P(WavDecode, GivesTheWrittenSamples) {
    const auto c = GetParam();
    // Left and right differ in each frame and both signs occur, so swapped channels or a wrong
    // sign would show.
    std::vector<float> pcm = {0.0f, 0.5f, -0.5f, 0.25f, 0.99f, -0.99f};  // three stereo frames
    auto clip = AudioClip::fromBytes(fixtures::encodeWav(pcm, 2, 8000, c.encoding), "s.wav");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->samples(), 3);
    // Must stop the test on a mismatch, because the loop below indexes the clip's data by the size
    // of pcm.
    ASSERT_EQ(clip->data().size(), pcm.size());
    for (std::size_t i = 0; i < pcm.size(); ++i) EXPECT_NEAR(clip->data()[i], pcm[i], c.tolerance) << i;
}

// The tolerance follows the sample width. In U8, 0.99 is stored as 126 steps above the midpoint,
// which reads back as 0.992 or 0.984 depending on whether the decoder divides by 127 or 128; both
// lie within 1/64. F32 allows no difference because the bits are copied unchanged.
INSTANTIATE_TEST_SUITE_P(Encodings, WavDecode,
                         ::testing::Values(WavCase{fixtures::WavEncoding::U8, 1.0f / 64}, WavCase{fixtures::WavEncoding::S16, 1e-4f},
                                           WavCase{fixtures::WavEncoding::S24, 1e-6f}, WavCase{fixtures::WavEncoding::F32, 0.0f}));

struct BadSound {
    const char* what;
    fixtures::Bytes bytes;
    const char* hint;
};

std::vector<BadSound> badSounds() {
    auto ogg = fixtures::encodeOggVorbis(fixtures::sine(0.5, 22050, 1), 1, 22050);
    // The first Ogg page has a 28-byte header, so 40 bytes leave 12 bytes of the identification
    // packet behind it.
    auto headerOnly = fixtures::Bytes(ogg.begin(), ogg.begin() + 40);
    auto garbledHeader = ogg;
    // The first page's checksum covers these bytes too, so it no longer matches after the change.
    for (std::size_t i = 28; i < 60; ++i) garbledHeader[i] ^= 0x5A;  // inside the identification packet
    fixtures::Bytes noise(4000);
    // Computed from the index rather than drawn at random, so a failure repeats on the next run.
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>((i * 7919u + 13u) >> 3);
    auto wav = fixtures::encodeWav(fixtures::sine(0.1, 8000, 1), 1, 8000, fixtures::WavEncoding::S16);
    // 12 bytes of RIFF header and 24 of format chunk make 36, so the cut falls just before the
    // data chunk.
    auto wavNoData = fixtures::Bytes(wav.begin(), wav.begin() + 36);
    return {
        {"empty", {}, "a.ogg"},
        {"cut after the first page header", headerOnly, "a.ogg"},
        {"garbled Vorbis header", garbledHeader, "a.ogg"},
        {"noise named .ogg", noise, "a.ogg"},
        {"noise named .mp3", noise, "a.mp3"},
        {"noise with no name", noise, "blob"},
        {"WAV without data", wavNoData, "a.wav"},
    };
}

TEST(AudioClip, CorruptDataFailsWithAnErrorText) {
    for (const auto& bad : badSounds()) {
        // Created anew for each case, so the count of one line below covers this load alone.
        engine::LogCapture log;
        std::string error;
        auto clip = AudioClip::fromBytes(bad.bytes, bad.hint, &error);
        EXPECT_FALSE(clip) << bad.what;
        EXPECT_NE(error.find("Could not load sound \"" + std::string(bad.hint) + "\": "), std::string::npos) << bad.what << ": " << error;
        // Stops before lines()[0] is read if nothing was logged. Exactly one line also means that
        // a failed load does not report itself twice.
        ASSERT_EQ(log.lines().size(), 1u) << bad.what;
        EXPECT_EQ(log.lines()[0].kind, engine::LogKind::Error);
        EXPECT_EQ(log.lines()[0].text, error);
    }
}

TEST(AudioClip, MissingFileFailsWithAnErrorText) {
    engine::LogCapture log;
    std::string error;
    EXPECT_FALSE(AudioClip::load("file:///no/such/folder/sound.ogg", &error));
    EXPECT_EQ(error, "Could not load sound \"/no/such/folder/sound.ogg\": no such file");
    EXPECT_TRUE(log.containsExact(error));
}

TEST(AudioClip, StreamedClipKnowsItsLengthAndGivesTheSameSamples) {
    struct Source {
        const char* name;
        fixtures::Bytes bytes;
        float tolerance;
    };
    // An MP3 decoder started at a seek point has a slightly different synthesis history; a sample
    // out of place would still differ by far more (a step of the tone is about 0.06).
    const std::vector<Source> sources = {
        {"s.ogg", fixtures::encodeOggVorbis(fixtures::sine(1.0, 22050, 2), 2, 22050), 1e-5f},
        {"s.wav", fixtures::encodeWav(fixtures::sine(1.0, 22050, 2), 2, 22050, fixtures::WavEncoding::S16), 0.0f},
        {"s.mp3", *engine::files::readBytes(std::string(LUMORA_SOURCE_DIR) + "/tests/fixtures/av/tone_440hz_half_second.mp3"), 2e-3f},
    };
    for (const auto& [name, bytes, tolerance] : sources) {
        auto whole = AudioClip::fromBytes(bytes, name);
        auto streamed = AudioClip::fromBytes(bytes, name, nullptr, engine::AudioLoadMode::Stream);
        ASSERT_TRUE(whole && streamed) << name;
        EXPECT_TRUE(streamed->streamed());
        // A streamed clip exposes no sample array, which is why the comparison below goes through
        // getData on both clips.
        EXPECT_TRUE(streamed->data().empty());
        EXPECT_EQ(streamed->samples(), whole->samples()) << name;
        // A window from the middle, running past the end.
        const std::int64_t offset = whole->samples() - 300, frames = 500;
        // b starts at 1 so that untouched samples stand out. The window holds the last 300 frames
        // of the clip and 200 past its end; getData has to fill those 200 with zeros, and b.back()
        // checks the very last of them.
        std::vector<float> a(frames * whole->channels()), b(a.size(), 1.0f);
        ASSERT_TRUE(whole->getData(a.data(), frames, offset));
        ASSERT_TRUE(streamed->getData(b.data(), frames, offset));
        for (std::size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(a[i], b[i], tolerance) << name << " at " << i;
        EXPECT_EQ(b.back(), 0.0f);
    }
}

}  // namespace
