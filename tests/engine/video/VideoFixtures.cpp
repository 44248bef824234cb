/*
 * Encodes small test videos with FFmpeg, without needing any media files on disk. writeVideo opens
 * a Matroska output, sets up a picture encoder and if wanted a sound encoder, then for each
 * picture fills a frame with one colour and follows it with the matching stretch of tone. Both
 * encoders pass their output through writePackets, and are flushed before the trailer. A failure
 * clears a running flag that skips the remaining encoding steps, so control still reaches the one
 * clean-up block at the end.
 */
#include "VideoFixtures.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

namespace fixtures {

namespace {

struct Yuv {
    std::uint8_t y, u, v;
};

// Full-swing BT.601 in studio range, as the decoder's RGB conversion expects.
Yuv toYuv(std::array<std::uint8_t, 3> rgb) {
    double r = rgb[0], g = rgb[1], b = rgb[2];
    double y = 16 + 0.257 * r + 0.504 * g + 0.098 * b;
    double u = 128 - 0.148 * r - 0.291 * g + 0.439 * b;
    double v = 128 + 0.439 * r - 0.368 * g - 0.071 * b;
    return {static_cast<std::uint8_t>(std::lround(y)), static_cast<std::uint8_t>(std::lround(u)),
            static_cast<std::uint8_t>(std::lround(v))};
}

// Sends one frame and writes every packet the encoder has ready, which may be none or several. A
// null frame starts the flush: the encoder then gives up what it held back and ends with EOF.
bool writePackets(AVFormatContext* oc, AVCodecContext* ctx, AVStream* st, AVFrame* frame) {
    if (avcodec_send_frame(ctx, frame) < 0) return false;
    AVPacket* pkt = av_packet_alloc();
    bool ok = true;
    for (;;) {
        int rc = avcodec_receive_packet(ctx, pkt);
        // EAGAIN means the encoder wants another frame first, which is normal and not a failure.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) break;
        if (rc < 0) {
            ok = false;
            break;
        }
        // Encoder times count pictures or samples, while the muxer may choose its own unit when
        // the header is written. With Matroska's milliseconds, picture 3 at 10 fps becomes 300.
        av_packet_rescale_ts(pkt, ctx->time_base, st->time_base);
        pkt->stream_index = st->index;
        if (av_interleaved_write_frame(oc, pkt) < 0) ok = false;
    }
    av_packet_free(&pkt);
    return ok;
}

}  // namespace

std::array<std::uint8_t, 3> pictureColour(int i) {
    static const std::array<std::uint8_t, 3> colours[] = {{220, 30, 30}, {30, 200, 40}, {40, 50, 220}};
    // The cycle repeats every three pictures, so picture 4 has the colour of picture 1. i must not
    // be negative, as the remainder would be too.
    return colours[i % 3];
}

bool writeVideo(const std::string& path, const VideoSpec& spec) {
    AVFormatContext* oc = nullptr;
    if (avformat_alloc_output_context2(&oc, nullptr, "matroska", path.c_str()) < 0) return false;
    bool ok = true;

    const AVCodec* vcodec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    AVStream* vs = avformat_new_stream(oc, nullptr);
    AVCodecContext* vctx = avcodec_alloc_context3(vcodec);
    vctx->width = spec.width;
    vctx->height = spec.height;
    vctx->time_base = {1, spec.fps};
    vctx->framerate = {spec.fps, 1};
    vctx->pix_fmt = AV_PIX_FMT_YUV420P;
    vctx->gop_size = 4;
    vctx->flags |= AV_CODEC_FLAG_QSCALE;
    // A fixed low quantiser keeps the decoded colours close to the ones put in.
    vctx->global_quality = FF_QP2LAMBDA * 2;
    // Has to be set before the encoder is opened, because that is when it prepares the header data
    // the container stores.
    if (oc->oformat->flags & AVFMT_GLOBALHEADER) vctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    ok = ok && avcodec_open2(vctx, vcodec, nullptr) >= 0 && avcodec_parameters_from_context(vs->codecpar, vctx) >= 0;
    vs->time_base = vctx->time_base;

    AVCodecContext* actx = nullptr;
    AVStream* as = nullptr;
    if (spec.withSound) {
        const AVCodec* acodec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
        as = avformat_new_stream(oc, nullptr);
        actx = avcodec_alloc_context3(acodec);
        actx->sample_rate = spec.soundRate;
        actx->sample_fmt = AV_SAMPLE_FMT_S16;
        av_channel_layout_default(&actx->ch_layout, 1);
        // One tick per sample, so a sound frame's time is simply the number of samples before it.
        actx->time_base = {1, spec.soundRate};
        ok = ok && avcodec_open2(actx, acodec, nullptr) >= 0 && avcodec_parameters_from_context(as->codecpar, actx) >= 0;
        as->time_base = actx->time_base;
    }

    ok = ok && avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
    // Comes after the stream parameters are filled in, since the header records them.
    ok = ok && avformat_write_header(oc, nullptr) >= 0;

    AVFrame* picture = av_frame_alloc();
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = spec.width;
    picture->height = spec.height;
    ok = ok && av_frame_get_buffer(picture, 0) >= 0;
    AVFrame* sound = av_frame_alloc();
    // At the defaults 8000 / 10 = 800 samples go with each picture, which keeps both streams
    // equally long.
    const int soundPerPicture = spec.soundRate / spec.fps;
    std::int64_t soundAt = 0;

    for (int i = 0; ok && i < spec.frames; ++i) {
        // The encoder may still hold a reference to the last picture's buffer; this makes a fresh
        // one if so.
        ok = av_frame_make_writable(picture) >= 0;
        Yuv c = toYuv(pictureColour(i));
        for (int y = 0; y < spec.height; ++y)
            for (int x = 0; x < spec.width; ++x) picture->data[0][y * picture->linesize[0] + x] = c.y;
        // In YUV 4:2:0 the colour planes have half the width and height, 32 x 24 for a 64 x 48
        // picture. Rows are stepped by linesize, which can be larger than the width.
        for (int y = 0; y < spec.height / 2; ++y)
            for (int x = 0; x < spec.width / 2; ++x) {
                picture->data[1][y * picture->linesize[1] + x] = c.u;
                picture->data[2][y * picture->linesize[2] + x] = c.v;
            }
        picture->pts = i;
        ok = ok && writePackets(oc, vctx, vs, picture);
        if (actx && ok) {
            // Set anew each time, because av_frame_unref below clears the fields along with the
            // buffer.
            sound->format = AV_SAMPLE_FMT_S16;
            sound->sample_rate = spec.soundRate;
            sound->nb_samples = soundPerPicture;
            av_channel_layout_default(&sound->ch_layout, 1);
            ok = av_frame_get_buffer(sound, 0) >= 0;
            auto* s = reinterpret_cast<std::int16_t*>(sound->data[0]);
            // Phase follows the running sample position, so the 400 Hz tone goes on without clicks
            // between frames; at 8000 Hz one wave takes 20 samples.
            for (int k = 0; k < soundPerPicture; ++k)
                s[k] = static_cast<std::int16_t>(
                    std::lround(16000.0 * std::sin(2.0 * std::numbers::pi * 400.0 * static_cast<double>(soundAt + k) / spec.soundRate)));
            sound->pts = soundAt;
            soundAt += soundPerPicture;
            ok = ok && writePackets(oc, actx, as, sound);
            av_frame_unref(sound);
        }
    }
    ok = ok && writePackets(oc, vctx, vs, nullptr);
    if (actx) ok = ok && writePackets(oc, actx, as, nullptr);
    ok = ok && av_write_trailer(oc) >= 0;

    av_frame_free(&picture);
    av_frame_free(&sound);
    avcodec_free_context(&vctx);
    avcodec_free_context(&actx);
    // Freeing the format context does not close the file, so that is done first.
    if (oc->pb) avio_closep(&oc->pb);
    avformat_free_context(oc);
    return ok;
}

// Empties the folder on every call, so a second call with the same name deletes what the first
// one's user wrote there.
std::string videoScratchFolder(const std::string& name) {
    auto dir = std::filesystem::path(LUMORA_BINARY_DIR) / "test-scratch" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

}  // namespace fixtures
