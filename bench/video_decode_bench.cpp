// Video playback cost: our player stepping a 640×360 clip on a 60 Hz virtual clock, against a bare
// FFmpeg decode-and-convert loop over the same file in the same run. Prints the per-frame cost of
// the player (mean and worst engine frame), real-time factors, and the player/baseline ratio.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/video/VideoPlayer.h"

using Clock = std::chrono::steady_clock;

namespace {

// 250 pictures at 25 a second make a clip of 10 seconds.
constexpr int kWidth = 640, kHeight = 360, kFps = 25, kFrames = 250;

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Moving gradients, so the encoder has real work and the decoder real motion.
bool writeClip(const std::string& path) {
    AVFormatContext* oc = nullptr;
    if (avformat_alloc_output_context2(&oc, nullptr, "matroska", path.c_str()) < 0) return false;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    AVStream* st = avformat_new_stream(oc, nullptr);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->width = kWidth;
    ctx->height = kHeight;
    ctx->time_base = {1, kFps};
    ctx->framerate = {kFps, 1};
    ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    ctx->gop_size = 50;
    ctx->bit_rate = 1500000;
    // Matroska keeps the codec headers in the container rather than in the stream, and the encoder
    // must know that before it is opened.
    if (oc->oformat->flags & AVFMT_GLOBALHEADER) ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    bool ok = avcodec_open2(ctx, codec, nullptr) >= 0 && avcodec_parameters_from_context(st->codecpar, ctx) >= 0;
    // Only a request: writing the header may choose another time base, which is why drain rescales
    // each packet.
    st->time_base = ctx->time_base;
    ok = ok && avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(oc, nullptr) >= 0;
    AVFrame* f = av_frame_alloc();
    f->format = AV_PIX_FMT_YUV420P;
    f->width = kWidth;
    f->height = kHeight;
    ok = ok && av_frame_get_buffer(f, 0) >= 0;
    AVPacket* pkt = av_packet_alloc();
    // Writes out every packet the encoder has ready and stops when it wants more input or has
    // ended. Matroska counts in milliseconds, so picture 1 at 1/25 s gets timestamp 40.
    auto drain = [&] {
        while (avcodec_receive_packet(ctx, pkt) == 0) {
            av_packet_rescale_ts(pkt, ctx->time_base, st->time_base);
            pkt->stream_index = 0;
            av_interleaved_write_frame(oc, pkt);
        }
    };
    // Runs one pass beyond the last picture; that pass sends a null frame, which makes the encoder
    // give up the packets it still holds.
    for (int i = 0; ok && i <= kFrames; ++i) {
        if (i < kFrames) {
            // The encoder may still refer to the buffer of the previous picture; this gives the
            // frame a fresh one in that case, so drawing does not alter it.
            av_frame_make_writable(f);
            // Rows are addressed by linesize, which can be wider than the picture. The cast wraps
            // at 256, so a sum of 300 is stored as 44.
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) f->data[0][y * f->linesize[0] + x] = static_cast<std::uint8_t>(x + y + i * 3);
            // YUV420P halves the colour planes both ways, to 320 x 180 here.
            for (int y = 0; y < kHeight / 2; ++y)
                for (int x = 0; x < kWidth / 2; ++x) {
                    f->data[1][y * f->linesize[1] + x] = static_cast<std::uint8_t>(128 + y + i * 2);
                    f->data[2][y * f->linesize[2] + x] = static_cast<std::uint8_t>(64 + x - i);
                }
            // Counted in units of 1/25 s, so picture 50 is shown at 2 s.
            f->pts = i;
        }
        ok = avcodec_send_frame(ctx, i < kFrames ? f : nullptr) >= 0;
        drain();
    }
    ok = ok && av_write_trailer(oc) >= 0;
    av_packet_free(&pkt);
    av_frame_free(&f);
    avcodec_free_context(&ctx);
    avio_closep(&oc->pb);
    avformat_free_context(oc);
    return ok;
}

// Every picture decoded and converted to RGBA, as fast as it goes.
double bareDecode(const std::string& path) {
    // The clock starts before the file is opened, so opening and probing count here as they do in
    // the player's runs.
    auto t0 = Clock::now();
    AVFormatContext* fc = nullptr;
    if (avformat_open_input(&fc, path.c_str(), nullptr, nullptr) < 0) return -1;
    avformat_find_stream_info(fc, nullptr);
    const AVCodec* codec = nullptr;
    int vs = av_find_best_stream(fc, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(ctx, fc->streams[vs]->codecpar);
    // Threads may share the slices of one picture, but several pictures are not decoded in
    // parallel.
    ctx->thread_type = FF_THREAD_SLICE;
    avcodec_open2(ctx, codec, nullptr);
    AVPacket* pkt = av_packet_alloc();
    AVFrame* f = av_frame_alloc();
    SwsContext* sws = nullptr;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kWidth) * kHeight * 4);
    // The scaler is made on the first picture and reused while size and format stay the same. The
    // output buffer is sized for kWidth x kHeight, so the clip must not be larger.
    auto convert = [&] {
        sws = sws_getCachedContext(sws, f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width, f->height,
                                   AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        std::uint8_t* dst[4] = {rgba.data()};
        int stride[4] = {f->width * 4};
        sws_scale(sws, f->data, f->linesize, 0, f->height, dst, stride);
    };
    while (av_read_frame(fc, pkt) >= 0) {
        if (pkt->stream_index == vs && avcodec_send_packet(ctx, pkt) >= 0)
            while (avcodec_receive_frame(ctx, f) == 0) convert();
        // Each packet is released whether or not it belonged to the video stream, before the next
        // read reuses it.
        av_packet_unref(pkt);
    }
    // A null packet ends the input, and the loop after it collects pictures the decoder was
    // holding back.
    avcodec_send_packet(ctx, nullptr);
    while (avcodec_receive_frame(ctx, f) == 0) convert();
    // Taken before the clean-up, so freeing is not part of the result.
    double t = secondsSince(t0);
    sws_freeContext(sws);
    av_frame_free(&f);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    avformat_close_input(&fc);
    return t;
}

}  // namespace

int main() {
    auto dir = std::filesystem::temp_directory_path() / "lumora-video-bench";
    std::filesystem::create_directories(dir);
    std::string path = (dir / "clip.mkv").string();
    if (!writeClip(path)) {
        std::printf("could not write the clip\n");
        return 1;
    }
    const double clipSeconds = static_cast<double>(kFrames) / kFps;

    // Starts above any real run, so the first result replaces it. The fastest of three is kept to
    // reduce noise from other processes.
    double bare = 1e9;
    for (int run = 0; run < 3; ++run) bare = std::min(bare, bareDecode(path));

    double best = 1e9, worstFrame = 0.0;
    int engineFrames = 0;
    for (int run = 0; run < 3; ++run) {
        auto t0 = Clock::now();
        engine::VideoPlayer player(false);
        if (!player.open(path)) return 1;
        player.play();
        engineFrames = 0;
        // The virtual clock moves 1/60 s per call without waiting, so the loop runs as fast as the
        // player can work. Ten seconds of clip correspond to 600 such steps.
        while (!player.isFinished()) {
            auto f0 = Clock::now();
            player.update(1.0 / 60.0);
            // The worst frame is kept across all three runs, whereas engineFrames restarts with
            // each.
            worstFrame = std::max(worstFrame, secondsSince(f0));
            ++engineFrames;
        }
        best = std::min(best, secondsSince(t0));
    }
    std::printf("clip: %dx%d MPEG-4, %d pictures at %d/s (%.0f s)\n", kWidth, kHeight, kFrames, kFps, clipSeconds);
    std::printf("bare FFmpeg decode+RGBA  %8.1f ms  %6.1f x real time\n", bare * 1e3, clipSeconds / bare);
    std::printf("player at 60 Hz          %8.1f ms  %6.1f x real time  (%d engine frames)\n", best * 1e3, clipSeconds / best,
                engineFrames);
    // The mean divides the fastest run's whole time, opening included, by the frame count of the
    // last run.
    std::printf("player per engine frame  mean %.3f ms, worst %.3f ms\n", best * 1e3 / engineFrames, worstFrame * 1e3);
    std::printf("player/baseline          %8.2f\n", best / bare);
    std::filesystem::remove_all(dir);
    return 0;
}
