/*
 * Makes test sounds in memory: a tone is computed as interleaved floats, and two encoders pack
 * such floats into the bytes of an Ogg Vorbis or a WAV file. Both encoders return the file as one
 * byte vector, so a test can hand it straight to a decoder or write it to the scratch folder
 * first. The Vorbis path runs libvorbis as a pipeline of samples, blocks, packets and pages; the
 * WAV path converts the samples first, because the header needs their total size.
 */
#include "SoundFixtures.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>

namespace fixtures {

std::vector<float> sine(double seconds, int frequency, int channels, double hz) {
    // Rounds to the nearest frame, so 0.2 s at 22050 Hz gives 4410 frames even if the product
    // falls just under it.
    auto frames = static_cast<std::size_t>(std::llround(seconds * frequency));
    std::vector<float> out(frames * channels);
    for (std::size_t i = 0; i < frames; ++i) {
        auto v = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / frequency));
        for (int c = 0; c < channels; ++c) out[i * channels + c] = v;
    }
    return out;
}

Bytes encodeOggVorbis(const std::vector<float>& pcm, int channels, int frequency) {
    Bytes out;
    auto writePage = [&out](const ogg_page& og) {
        out.insert(out.end(), og.header, og.header + og.header_len);
        out.insert(out.end(), og.body, og.body + og.body_len);
    };
    vorbis_info vi;
    vorbis_info_init(&vi);
    vorbis_encode_init_vbr(&vi, channels, frequency, 0.2f);
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 7);

    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    // Flushing puts the three headers out without waiting for a full page, so audio starts on a
    // fresh page, as Vorbis in Ogg requires.
    ogg_page og;
    while (ogg_stream_flush(&os, &og)) writePage(og);

    // Moves finished blocks on to pages. It runs after each write, since one write may complete no
    // block or several. The null packet in vorbis_analysis is right because packets come from the
    // bitrate manager instead.
    auto drain = [&] {
        ogg_packet op;
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) writePage(og);
            }
        }
    };
    // Counts frames, not floats. 11025 frames go in as ten chunks of 1024 and a last one of 785.
    const std::size_t frames = pcm.size() / channels;
    for (std::size_t at = 0; at < frames; at += 1024) {
        int n = static_cast<int>(std::min<std::size_t>(1024, frames - at));
        float** buf = vorbis_analysis_buffer(&vd, n);
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c) buf[c][i] = pcm[(at + i) * channels + c];
        vorbis_analysis_wrote(&vd, n);
        drain();
    }
    // Writing zero samples marks the end of the stream. It releases the blocks still held back and
    // lets the last packet record the true length, so the decoder can drop the padding.
    vorbis_analysis_wrote(&vd, 0);
    drain();
    while (ogg_stream_flush(&os, &og)) writePage(og);

    // The info struct goes last because the dsp state refers to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

Bytes encodeWav(const std::vector<float>& pcm, int channels, int frequency, WavEncoding encoding) {
    int bytesPerSample = encoding == WavEncoding::U8 ? 1 : encoding == WavEncoding::S16 ? 2 : encoding == WavEncoding::S24 ? 3 : 4;
    Bytes data;
    for (float f : pcm) {
        double v = std::clamp(static_cast<double>(f), -1.0, 1.0);
        switch (encoding) {
        // Eight-bit WAV is unsigned around 128: -1 becomes 1, 0 becomes 128 and 1 becomes 255.
        case WavEncoding::U8: data.push_back(static_cast<std::uint8_t>(std::lround(v * 127.0) + 128)); break;
        case WavEncoding::S16: {
            auto s = static_cast<std::int16_t>(std::lround(v * 32767.0));
            data.push_back(static_cast<std::uint8_t>(s & 0xFF));
            data.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
            break;
        }
        case WavEncoding::S24: {
            // Low byte first, in two's complement: -0.5 rounds to -4194304 and is stored as 00 00
            // C0.
            auto s = static_cast<std::int32_t>(std::lround(v * 8388607.0));
            for (int k = 0; k < 3; ++k) data.push_back(static_cast<std::uint8_t>((s >> (8 * k)) & 0xFF));
            break;
        }
        case WavEncoding::F32: {
            std::uint8_t b[4];
            // Copies the bits of f itself, not the clamped v, so floats beyond 1 survive.
            std::memcpy(b, &f, 4);
            data.insert(data.end(), b, b + 4);
            break;
        }
        }
    }
    Bytes out;
    auto put32 = [&out](std::uint32_t v) {
        for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    };
    auto put16 = [&out](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto tag = [&out](const char* t) { out.insert(out.end(), t, t + 4); };
    tag("RIFF");
    // Counts what follows this field: 4 bytes for WAVE, 24 for the format chunk, 8 for the data
    // chunk's header, then the samples.
    put32(static_cast<std::uint32_t>(36 + data.size()));
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(encoding == WavEncoding::F32 ? 3 : 1);
    put16(static_cast<std::uint16_t>(channels));
    put32(static_cast<std::uint32_t>(frequency));
    put32(static_cast<std::uint32_t>(frequency * channels * bytesPerSample));
    put16(static_cast<std::uint16_t>(channels * bytesPerSample));
    put16(static_cast<std::uint16_t>(bytesPerSample * 8));
    tag("data");
    put32(static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::string scratchFolder(const std::string& name) {
    auto dir = std::filesystem::path(LUMORA_BINARY_DIR) / "test-scratch" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

}  // namespace fixtures
