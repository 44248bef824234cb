/*
 * Decodes a file or stream with FFmpeg up to a requested time, leaving the newest due picture as
 * RGBA in frame_ and pushing sound to an optional sink. decodeTo drives it: the video loop runs
 * first, then the audio loop a little further ahead, and both draw on readPacket, which sorts
 * packets into one queue per stream. Either loop may therefore fill the other's queue. Times are
 * seconds from the start of the content. open must succeed before anything can be decoded, and it
 * drops the sink, so setAudioSink comes after it.
 */
#include "engine/video/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>

#include "engine/io/Files.h"

namespace engine {

namespace {

// Sound is decoded this far ahead of the picture, so the device (which runs a buffer ahead of the
// frame loop) never waits for it.
constexpr double kAudioLead = 0.3;
// Frame times land a hair either side of a picture's timestamp.
constexpr double kTimeTolerance = 1e-6;
// A stream whose sound stops early must not make us queue its whole picture track.
constexpr std::size_t kMaxQueuedPackets = 600;

// Containers we play. Playlists and concatenation demuxers stay out: they would open further
// addresses named inside the content.
constexpr const char* kFileFormats = "mov,mp4,m4a,3gp,matroska,webm,avi,ogg,mpeg,mpegts,flv,asf,h264,hevc,m4v,mjpeg";
// Streams also come as HLS playlists; the protocol whitelist keeps their segments on http(s).
constexpr const char* kStreamFormats = "mov,mp4,m4a,3gp,matroska,webm,avi,ogg,mpeg,mpegts,flv,asf,h264,hevc,m4v,hls";
constexpr const char* kStreamProtocols = "http,https,tls,tcp,crypto";

// The prefix must be given in lower case, since only the characters of s are lowered. The cast
// matters because tolower is undefined for negative char values.
bool startsWithNoCase(const std::string& s, const char* prefix) {
    std::size_t n = std::char_traits<char>::length(prefix);
    if (s.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

std::string avError(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

void quietLibrary() {
    static std::once_flag once;
    // Our own error lines carry FFmpeg's reason; its chatter on stderr would only repeat it.
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

// The caller owns the returned context and frees it with avcodec_free_context. On failure the
// result is null, why holds the reason and nothing is left allocated.
AVCodecContext* openCodec(AVStream* stream, const AVCodec* codec, std::string& why) {
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    if (!ctx) {
        why = "out of memory";
        return nullptr;
    }
    int rc = avcodec_parameters_to_context(ctx, stream->codecpar);
    if (rc >= 0) {
        ctx->pkt_timebase = stream->time_base;
        // Slice threads only: frame threads would hold pictures back and blur "just enough".
        ctx->thread_type = FF_THREAD_SLICE;
        rc = avcodec_open2(ctx, codec, nullptr);
    }
    if (rc < 0) {
        why = avError(rc);
        avcodec_free_context(&ctx);
        return nullptr;
    }
    return ctx;
}

}  // namespace

VideoDecoder::VideoDecoder() = default;
VideoDecoder::~VideoDecoder() { close(); }

// Code 0 means the library has no reason to add. Closing here lets open give up at any stage
// without cleaning up by itself; close leaves error_ alone, so the message survives. The constant
// false lets callers write "return fail(...)".
bool VideoDecoder::fail(const std::string& what, int code) {
    error_ = code ? what + ": " + avError(code) : what;
    close();
    return false;
}

bool VideoDecoder::open(const std::string& address) {
    quietLibrary();
    close();
    error_.clear();
    address_ = address;

    const bool remote = startsWithNoCase(address, "http://") || startsWithNoCase(address, "https://");
    std::string url;
    AVDictionary* opts = nullptr;
    if (remote) {
        url = address;
        av_dict_set(&opts, "protocol_whitelist", kStreamProtocols, 0);
        av_dict_set(&opts, "format_whitelist", kStreamFormats, 0);
        // 15 seconds: a stalled connection then ends in an error instead of blocking the caller
        // for good.
        av_dict_set(&opts, "rw_timeout", "15000000", 0);  // microseconds
    } else {
        std::string path = startsWithNoCase(address, "file://") ? address.substr(7) : address;
        if (path.empty()) return fail("empty video path");
        if (!files::isFile(path)) return fail("no such file");
        // "file:" in front and a whitelist of one: a path is a file even when it reads like an
        // address of another protocol.
        url = "file:" + path;
        av_dict_set(&opts, "protocol_whitelist", "file", 0);
        av_dict_set(&opts, "format_whitelist", kFileFormats, 0);
    }
    int rc = avformat_open_input(&format_, url.c_str(), nullptr, &opts);
    // The library takes out the options it used and leaves the rest in the dictionary, so it must
    // be freed whether or not opening worked.
    av_dict_free(&opts);
    if (rc < 0) {
        format_ = nullptr;
        return fail("cannot open", rc);
    }
    if ((rc = avformat_find_stream_info(format_, nullptr)) < 0) return fail("cannot read the stream", rc);

    const AVCodec* vcodec = nullptr;
    videoStream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &vcodec, 0);
    if (videoStream_ < 0 || !vcodec) return fail("no video stream");
    std::string why;
    AVStream* vs = format_->streams[videoStream_];
    video_ = openCodec(vs, vcodec, why);
    if (!video_) return fail("cannot decode the video: " + why);
    if (video_->width <= 0 || video_->height <= 0) return fail("video without a picture size");

    const AVCodec* acodec = nullptr;
    // Passing the video stream asks for sound that belongs to the same programme, where a
    // container holds several.
    audioStream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, videoStream_, &acodec, 0);
    if (audioStream_ >= 0 && acodec) {
        audio_ = openCodec(format_->streams[audioStream_], acodec, why);
        AVChannelLayout out{};
        // More than two channels are mixed down to stereo and one stays mono, by the same rule as
        // audioChannels. The sample rate is kept; only layout and sample format change, to
        // interleaved floats.
        if (audio_) av_channel_layout_default(&out, audio_->ch_layout.nb_channels >= 2 ? 2 : 1);
        if (!audio_ || swr_alloc_set_opts2(&swr_, &out, AV_SAMPLE_FMT_FLT, audio_->sample_rate, &audio_->ch_layout,
                                           audio_->sample_fmt, audio_->sample_rate, 0, nullptr) < 0 ||
            swr_init(swr_) < 0) {
            // A video whose sound we cannot decode still plays, silently.
            if (audio_) avcodec_free_context(&audio_);
            swr_free(&swr_);
            audioStream_ = -1;
        }
    } else {
        audioStream_ = -1;
    }

    AVRational rate = av_guess_frame_rate(format_, vs, nullptr);
    // The rate is needed to know how long the last picture lasts, so it must not be zero; 25
    // stands in when the container gives none.
    frameRate_ = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 25.0;
    // The container's duration is in microseconds (12500000 is 12.5 s), the stream's in its own
    // time base. With neither, duration_ keeps the 0 set by close.
    if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0)
        duration_ = static_cast<double>(format_->duration) / AV_TIME_BASE;
    else if (vs->duration != AV_NOPTS_VALUE && vs->duration > 0)
        duration_ = static_cast<double>(vs->duration) * av_q2d(vs->time_base);

    decoded_ = av_frame_alloc();
    pending_ = av_frame_alloc();
    latest_ = av_frame_alloc();
    if (!decoded_ || !pending_ || !latest_) return fail("out of memory");

    // Decoding the first picture now proves the video playable and fills frame_ before open
    // returns.
    decodeTo(0.0);
    if (!anyShown_) return fail(error_.empty() ? "no picture could be decoded" : error_);
    return true;
}

// Works from any half-opened state, since the free functions accept null and reset the pointers
// they are given. Every flag and time returns to its starting value, because open relies on that.
// error_ and address_ are kept.
void VideoDecoder::close() {
    flushQueues();
    av_frame_free(&decoded_);
    av_frame_free(&pending_);
    av_frame_free(&latest_);
    avcodec_free_context(&video_);
    avcodec_free_context(&audio_);
    swr_free(&swr_);
    if (sws_) sws_freeContext(sws_);
    sws_ = nullptr;
    if (format_) avformat_close_input(&format_);
    format_ = nullptr;
    videoStream_ = audioStream_ = -1;
    havePending_ = latestDirty_ = anyShown_ = false;
    demuxEof_ = videoFlushSent_ = videoDone_ = audioFlushSent_ = audioDone_ = false;
    audioDecodedTo_ = audioSkipUntil_ = lastFrameEnd_ = 0.0;
    frameRate_ = duration_ = 0.0;
    frame_ = VideoFrame{};
    sink_.reset();
}

int VideoDecoder::width() const { return video_ ? video_->width : 0; }
int VideoDecoder::height() const { return video_ ? video_->height : 0; }
int VideoDecoder::audioFrequency() const { return audio_ ? audio_->sample_rate : 0; }
int VideoDecoder::audioChannels() const { return audio_ ? (audio_->ch_layout.nb_channels >= 2 ? 2 : 1) : 0; }

void VideoDecoder::setAudioSink(std::shared_ptr<AudioStream> sink) {
    sink_ = std::move(sink);
    if (!sink_) {
        // Without a sink readPacket discards sound packets, so those already queued have no reader
        // left.
        for (auto* p : audioPackets_) av_packet_free(&p);
        audioPackets_.clear();
        return;
    }
    // From here on the sound starts at the picture's time.
    audioSkipUntil_ = audioDecodedTo_ = frame_.time;
    // The sink counts in samples per channel: a picture at 2.5 s with 48000 Hz starts it at
    // 120000.
    sink_->reset(std::llround(frame_.time * audioFrequency()));
}

void VideoDecoder::flushQueues() {
    for (auto* p : videoPackets_) av_packet_free(&p);
    for (auto* p : audioPackets_) av_packet_free(&p);
    videoPackets_.clear();
    audioPackets_.clear();
}

// Subtracts the container's start so that content begins near 0: pts 135000 in a 1/90000 time base
// is 1.5 s, and with a start of 0.5 s the result is 1.0. A missing timestamp counts as 0.
double VideoDecoder::ptsSeconds(std::int64_t pts, int stream) const {
    if (pts == AV_NOPTS_VALUE) return 0.0;
    double start = format_->start_time != AV_NOPTS_VALUE ? static_cast<double>(format_->start_time) / AV_TIME_BASE : 0.0;
    return static_cast<double>(pts) * av_q2d(format_->streams[stream]->time_base) - start;
}

// Reads one packet and either queues it, which passes ownership to the queue, or frees it. Errors
// set demuxEof_ just as the real end does, so the decode loops go on to drain what they already
// have.
VideoDecoder::Pull VideoDecoder::readPacket() {
    AVPacket* pkt = av_packet_alloc();
    int rc = av_read_frame(format_, pkt);
    if (rc < 0) {
        av_packet_free(&pkt);
        demuxEof_ = true;
        // A broken connection or a cut file ends the video where it broke.
        if (rc != AVERROR_EOF) {
            error_ = "read error: " + avError(rc);
            return Pull::Error;
        }
        return Pull::Eof;
    }
    if (pkt->stream_index == videoStream_)
        videoPackets_.push_back(pkt);
    else if (pkt->stream_index == audioStream_ && sink_)
        audioPackets_.push_back(pkt);
    else
        av_packet_free(&pkt);
    return Pull::Packet;
}

bool VideoDecoder::decodeVideoTo(double t) {
    for (;;) {
        if (havePending_) {
            // The first picture after opening or seeking shows at once, whatever its timestamp.
            if (pendingTime_ <= t + kTimeTolerance || !anyShown_) {
                av_frame_unref(latest_);
                av_frame_move_ref(latest_, pending_);
                latestTime_ = pendingTime_;
                havePending_ = false;
                latestDirty_ = anyShown_ = true;
                continue;
            }
            return true;
        }
        if (videoDone_) return true;
        // The decoder is emptied before it is fed: EAGAIN means it needs another packet, and only
        // then is one sent.
        int rc = avcodec_receive_frame(video_, pending_);
        if (rc == 0) {
            havePending_ = true;
            pendingTime_ = ptsSeconds(pending_->best_effort_timestamp, videoStream_);
            // A picture stays up for one frame interval, so a last one at 9.96 s with 25 a second
            // ends at 10.0.
            lastFrameEnd_ = std::max(lastFrameEnd_, pendingTime_ + 1.0 / frameRate_);
            continue;
        }
        if (rc == AVERROR_EOF) {
            videoDone_ = true;
            return true;
        }
        if (rc != AVERROR(EAGAIN)) {
            error_ = "video decode error: " + avError(rc);
            videoDone_ = true;
            return false;
        }
        if (!videoPackets_.empty()) {
            AVPacket* pkt = videoPackets_.front();
            videoPackets_.pop_front();
            avcodec_send_packet(video_, pkt);  // a damaged packet is skipped; the next keyframe recovers
            av_packet_free(&pkt);
            continue;
        }
        if (demuxEof_) {
            if (videoFlushSent_) {
                videoDone_ = true;
                return true;
            }
            // A null packet tells the decoder that no more input follows; it then hands out the
            // pictures it still holds and reports the end. The flag keeps this to one time.
            avcodec_send_packet(video_, nullptr);
            videoFlushSent_ = true;
            continue;
        }
        if (readPacket() == Pull::Packet && videoPackets_.size() > kMaxQueuedPackets) return true;
    }
}

// Same feeding order as the video loop, but it stops once the decoded sound reaches t. Any error
// other than a need for input ends the sound while the picture goes on.
void VideoDecoder::decodeAudioTo(double t) {
    while (!audioDone_ && audioDecodedTo_ < t) {
        int rc = avcodec_receive_frame(audio_, decoded_);
        if (rc == 0) {
            pushAudio(decoded_);
            av_frame_unref(decoded_);
            continue;
        }
        if (rc == AVERROR_EOF || (rc != AVERROR(EAGAIN))) {
            audioDone_ = true;
            break;
        }
        if (!audioPackets_.empty()) {
            AVPacket* pkt = audioPackets_.front();
            audioPackets_.pop_front();
            avcodec_send_packet(audio_, pkt);
            av_packet_free(&pkt);
            continue;
        }
        if (demuxEof_) {
            if (audioFlushSent_) {
                audioDone_ = true;
                break;
            }
            avcodec_send_packet(audio_, nullptr);
            audioFlushSent_ = true;
            continue;
        }
        // Looking for sound also queues every video packet passed on the way. At one packet a
        // picture and 25 pictures a second, this gives up after about 24 s of them.
        if (videoPackets_.size() > kMaxQueuedPackets) break;
        readPacket();
    }
    if (audioDone_ && sink_) sink_->finish();
}

void VideoDecoder::pushAudio(AVFrame* f) {
    const int rate = audio_->sample_rate;
    const int channels = audioChannels();
    // An upper bound that includes samples the resampler still holds; the count really written is
    // n.
    int capacity = swr_get_out_samples(swr_, f->nb_samples);
    if (capacity <= 0) return;
    audioScratch_.resize(static_cast<std::size_t>(capacity) * channels);
    auto* out = reinterpret_cast<std::uint8_t*>(audioScratch_.data());
    int n = swr_convert(swr_, &out, capacity, const_cast<const std::uint8_t**>(f->extended_data), f->nb_samples);
    if (n <= 0) return;
    // Without a timestamp the block is taken to follow straight after the previous one.
    double start = f->best_effort_timestamp != AV_NOPTS_VALUE ? ptsSeconds(f->best_effort_timestamp, audioStream_) : audioDecodedTo_;
    double end = start + static_cast<double>(n) / rate;
    // Advances even for sound dropped below, so the audio loop still makes progress after a seek.
    audioDecodedTo_ = std::max(audioDecodedTo_, end);
    // After a seek the decoder starts at a packet before the target: drop what lies before it.
    int skip = 0;
    // For a target of 2.0 s at 48000 Hz, a block of 1024 starting at 1.99 loses its first 480
    // samples and 544 are pushed. One starting at 1.95 would need 2400 dropped, so it goes whole.
    if (start < audioSkipUntil_) skip = static_cast<int>(std::min<double>(n, std::llround((audioSkipUntil_ - start) * rate)));
    if (skip < n) sink_->push(audioScratch_.data() + static_cast<std::size_t>(skip) * channels, n - skip);
}

bool VideoDecoder::convertLatest() {
    if (!latestDirty_) return false;
    latestDirty_ = false;
    const int w = latest_->width, h = latest_->height;
    // Reuses the converter while size and format stay the same and replaces it when they change.
    // The sizes come from the picture itself, as they can change in mid-stream.
    sws_ = sws_getCachedContext(sws_, w, h, static_cast<AVPixelFormat>(latest_->format), w, h, AV_PIX_FMT_RGBA,
                                SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws_) {
        error_ = "cannot convert the picture";
        return false;
    }
    frame_.rgba.resize(static_cast<std::size_t>(w) * h * 4);
    std::uint8_t* dst[4] = {frame_.rgba.data(), nullptr, nullptr, nullptr};
    // RGBA is a single plane with no padding between rows: 1920 pixels wide means 7680 bytes a
    // row.
    int stride[4] = {w * 4, 0, 0, 0};
    sws_scale(sws_, latest_->data, latest_->linesize, 0, h, dst, stride);
    frame_.width = w;
    frame_.height = h;
    frame_.time = latestTime_;
    return true;
}

// True only when frame_ received a new picture. The result of the video loop is not used here, so
// a picture that became due before an error is still converted.
bool VideoDecoder::decodeTo(double t) {
    if (!format_) return false;
    decodeVideoTo(t);
    if (sink_ && audio_) decodeAudioTo(t + kAudioLead);
    return convertLatest();
}

bool VideoDecoder::seek(double t) {
    if (!format_) return false;
    t = std::max(0.0, t);
    std::int64_t ts = std::llround(t * AV_TIME_BASE);
    if (format_->start_time != AV_NOPTS_VALUE) ts += format_->start_time;
    // The upper limit equals the target, so reading resumes at or before it and decoding runs
    // forward from there. The target is in microseconds on the container's clock: 12 s with a
    // start of 0.5 s is 12500000.
    int rc = avformat_seek_file(format_, -1, INT64_MIN, ts, ts, 0);
    if (rc < 0) {
        // Streams that cannot seek can still start over.
        if (t > 0.0) {
            error_ = "cannot seek: " + avError(rc);
            return false;
        }
        // Both are copied first because open closes the decoder, which releases sink_, and assigns
        // address_ anew.
        auto sink = sink_;
        std::string address = address_;
        if (!open(address)) return false;
        setAudioSink(sink);
        return true;
    }
    flushQueues();
    // Flushing drops pictures from before the jump and lets a decoder that had already been told
    // of the end accept packets again.
    avcodec_flush_buffers(video_);
    if (audio_) avcodec_flush_buffers(audio_);
    // Initialising again discards samples the resampler kept from the old position.
    if (swr_) swr_init(swr_);
    havePending_ = latestDirty_ = anyShown_ = false;
    demuxEof_ = videoFlushSent_ = videoDone_ = audioFlushSent_ = audioDone_ = false;
    lastFrameEnd_ = 0.0;
    // Sound decoded from before the target is dropped up to this time in pushAudio.
    audioDecodedTo_ = audioSkipUntil_ = t;
    if (sink_) sink_->reset(std::llround(t * audioFrequency()));
    decodeTo(t);
    return anyShown_;
}

// The last picture must also have had its time on screen: with lastFrameEnd_ at 10.0, t = 9.97 is
// not finished though nothing is left to decode.
bool VideoDecoder::finishedAt(double t) const {
    return format_ && videoDone_ && !havePending_ && t + kTimeTolerance >= lastFrameEnd_;
}

}  // namespace engine
