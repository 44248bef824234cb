// The Video4Linux2 backend of CameraFeed: memory-mapped buffers, dequeued without blocking once
// per frame.
#include <linux/videodev2.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/platform/CameraFeed.h"

namespace engine {

namespace {

// Only a request: the driver may grant another number, and openDevice() works with the number
// granted.
constexpr unsigned kBufferCount = 4;

// A signal can interrupt a device call before it does its work; that is no device error, so the
// call is repeated.
int xioctl(int fd, unsigned long request, void* arg) {
    int r;
    do r = ::ioctl(fd, request, arg);
    while (r < 0 && errno == EINTR);
    return r;
}

// Device names come back from callers; only capture nodes under /dev are ever opened.
bool isVideoNode(const std::string& name) {
    const std::string prefix = "/dev/video";
    // Allows one to three digits after the prefix: "/dev/video0" and "/dev/video123" pass this
    // test, "/dev/video" and "/dev/video1234" do not.
    if (name.size() <= prefix.size() || name.size() > prefix.size() + 3 || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

bool offersFormat(int fd, std::uint32_t fourcc) {
    v4l2_fmtdesc desc{};
    desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // The driver lists its formats by index and fails the call past the last one, which ends the
    // loop.
    for (desc.index = 0; xioctl(fd, VIDIOC_ENUM_FMT, &desc) == 0; ++desc.index)
        if (desc.pixelformat == fourcc) return true;
    return false;
}

}  // namespace

// What one open device holds. An fd of -1 means closed, and streaming is true only between a
// successful stream start and the next stop. width, height and stride are what the driver settled
// on, not what was asked for; stride is in bytes per row.
struct V4l2CameraFeed::State {
    struct Buffer {
        // mmap() reports failure as MAP_FAILED, not null, so an entry that was never mapped
        // carries that value and closeDevice() passes over it.
        void* start = MAP_FAILED;
        std::size_t length = 0;
    };
    int fd = -1;
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<Buffer> buffers;
    bool streaming = false;
};

V4l2CameraFeed::V4l2CameraFeed() : s_(std::make_unique<State>()) {}

V4l2CameraFeed::~V4l2CameraFeed() { stop(); }

std::vector<CameraDevice> V4l2CameraFeed::devices() {
    std::vector<CameraDevice> out;
    std::vector<std::string> nodes;
    // Node numbers can have gaps, so a missing one does not end the search.
    for (int i = 0; i < 64; ++i) {
        std::string path = "/dev/video" + std::to_string(i);
        if (files::exists(path)) nodes.push_back(path);
    }
    for (const auto& path : nodes) {
        int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;  // busy or not ours to open
        v4l2_capability cap{};
        if (xioctl(fd, VIDIOC_QUERYCAP, &cap) == 0) {
            // One piece of hardware can own several nodes. capabilities describes them all
            // together, device_caps just this node, so the latter is preferred when the driver
            // fills it in; a metadata node would otherwise pass for a camera.
            std::uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
            // card is a fixed-size array, so the length is bounded by it rather than by a
            // terminator.
            std::string label(reinterpret_cast<const char*>(cap.card), strnlen(reinterpret_cast<const char*>(cap.card), sizeof cap.card));
            if ((caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING)) {
                if (offersFormat(fd, V4L2_PIX_FMT_YUYV))
                    out.push_back({path, label, true, false});
                else if (offersFormat(fd, V4L2_PIX_FMT_MJPEG))
                    log("Camera: " + label + " (" + path + ") delivers only MJPEG, which is not decoded; skipped");
            }
        }
        ::close(fd);
    }
    return out;
}

// The steps follow the order the driver needs: format, buffers, mapping, then streaming, since the
// buffer size depends on the format. Each failure after the name check ends in closeDevice(),
// which copes with a half-opened device.
bool V4l2CameraFeed::openDevice(const CameraDevice& device, int width, int height) {
    if (!isVideoNode(device.name)) {
        error("Camera: not a video device: " + device.name);
        return false;
    }
    auto fail = [&](const char* what) {
        // The message is built before closeDevice(), whose own system calls may overwrite errno.
        error("Camera: " + device.name + ": " + what + ": " + std::strerror(errno));
        closeDevice();
        return false;
    };
    s_->fd = ::open(device.name.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (s_->fd < 0) return fail("cannot open");

    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    fmt.fmt.pix.width = static_cast<std::uint32_t>(width);
    fmt.fmt.pix.height = static_cast<std::uint32_t>(height);
    fmt.fmt.pix.pixelformat = V4L2_PIX_FMT_YUYV;
    fmt.fmt.pix.field = V4L2_FIELD_NONE;
    if (xioctl(s_->fd, VIDIOC_S_FMT, &fmt) < 0) return fail("cannot set the picture format");
    // The driver may answer success yet put its own nearest choice into fmt, so the format is
    // checked and the size read back from there.
    if (fmt.fmt.pix.pixelformat != V4L2_PIX_FMT_YUYV) {
        // No call failed here, so errno is set by hand to give fail() a fitting text.
        errno = ENOTSUP;
        return fail("does not deliver YUYV");
    }
    s_->width = static_cast<int>(fmt.fmt.pix.width);
    s_->height = static_cast<int>(fmt.fmt.pix.height);
    // YUYV takes two bytes per pixel. At 640 wide a row needs 1280 bytes: a driver reporting 0
    // gets 1280, and one that pads its rows to 1344 keeps 1344.
    s_->stride = static_cast<int>(std::max(fmt.fmt.pix.bytesperline, fmt.fmt.pix.width * 2));
    if (s_->width <= 0 || s_->height <= 0) {
        errno = EINVAL;
        return fail("reports an impossible picture size");
    }

    v4l2_requestbuffers req{};
    req.count = kBufferCount;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    if (xioctl(s_->fd, VIDIOC_REQBUFS, &req) < 0 || req.count < 2) return fail("cannot get capture buffers");
    s_->buffers.resize(req.count);
    for (unsigned i = 0; i < req.count; ++i) {
        v4l2_buffer buf{};
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        buf.index = i;
        if (xioctl(s_->fd, VIDIOC_QUERYBUF, &buf) < 0) return fail("cannot query a capture buffer");
        // The offset comes from the query above and is how the driver tells its buffers apart, not
        // a position in a file.
        void* p = ::mmap(nullptr, buf.length, PROT_READ | PROT_WRITE, MAP_SHARED, s_->fd, buf.m.offset);
        if (p == MAP_FAILED) return fail("cannot map a capture buffer");
        // Recorded at once, so that a failure on a later buffer still unmaps this one.
        s_->buffers[i] = {p, buf.length};
    }
    if (!setStreaming(true)) {
        // setStreaming() has already logged the reason, so fail() is not used here.
        closeDevice();
        return false;
    }
    log("Camera: " + device.label + " (" + device.name + ") at " + std::to_string(s_->width) + " x " +
        std::to_string(s_->height) + " (asked " + std::to_string(width) + " x " + std::to_string(height) + ")");
    return true;
}

bool V4l2CameraFeed::setStreaming(bool on) {
    // With nothing to change, the answer is whether a device is open: false when closed, true when
    // it is already in the wanted state.
    if (s_->fd < 0 || on == s_->streaming) return s_->fd >= 0;
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (!on) {
        // Stopping the stream hands every buffer back to us.
        xioctl(s_->fd, VIDIOC_STREAMOFF, &type);
        s_->streaming = false;
        return true;
    }
    // The driver fills only queued buffers, and a stop empties its queue, so all of them are
    // queued again before each start.
    for (unsigned i = 0; i < s_->buffers.size(); ++i) {
        v4l2_buffer buf{};
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        buf.index = i;
        if (xioctl(s_->fd, VIDIOC_QBUF, &buf) < 0) {
            error(std::string("Camera: cannot queue a capture buffer: ") + std::strerror(errno));
            return false;
        }
    }
    if (xioctl(s_->fd, VIDIOC_STREAMON, &type) < 0) {
        error(std::string("Camera: cannot start streaming: ") + std::strerror(errno));
        return false;
    }
    s_->streaming = true;
    return true;
}

// Returns true only when frame received a new picture. On false the frame is left as it was, so
// the caller can go on showing the last one.
bool V4l2CameraFeed::grab(CameraFrame& frame) {
    if (s_->fd < 0 || !s_->streaming) return false;
    // Drain the queue and keep only the newest picture: a slow frame must not show old ones.
    v4l2_buffer newest{};
    bool have = false;
    for (;;) {
        v4l2_buffer buf{};
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        if (xioctl(s_->fd, VIDIOC_DQBUF, &buf) < 0) {
            // The device was opened non-blocking, so EAGAIN just means no filled buffer is
            // waiting.
            if (errno == EAGAIN) break;
            // The buffer still held is given back before the loss is reported.
            if (have) xioctl(s_->fd, VIDIOC_QBUF, &newest);
            lost();
            return false;
        }
        // With three pictures waiting, the first and second go straight back to the driver and the
        // third is kept, so no more than one buffer is held from one round to the next.
        if (have) xioctl(s_->fd, VIDIOC_QBUF, &newest);
        newest = buf;
        have = true;
    }
    if (!have) return false;
    bool ok = false;
    if (newest.index < s_->buffers.size() && !(newest.flags & V4L2_BUF_FLAG_ERROR)) {
        // The last row needs no padding after it. At 640 x 480 with a stride of 1344 that is 1344
        // * 479 + 1280 = 645056 bytes. A shorter picture is skipped, as the conversion would read
        // past its data.
        std::size_t need = static_cast<std::size_t>(s_->stride) * (s_->height - 1) + s_->width * 2;
        if (newest.bytesused >= need && s_->buffers[newest.index].length >= need) {
            frame.width = s_->width;
            frame.height = s_->height;
            frame.rgba.resize(static_cast<std::size_t>(s_->width) * s_->height * 4);
            convertYuyvToRgba(static_cast<const std::uint8_t*>(s_->buffers[newest.index].start), s_->width,
                              s_->height, s_->stride, frame.rgba.data());
            ok = true;
        }
    }
    // Comes after the conversion because the driver may overwrite a buffer as soon as it is
    // queued. Skipped pictures are returned too, or the driver would run out of buffers.
    xioctl(s_->fd, VIDIOC_QBUF, &newest);
    return ok;
}

// Undoes openDevice() in reverse: stop, unmap, free, close. The mappings go first because a driver
// may refuse to free buffers that are still mapped. A second call finds no buffers and an fd of
// -1, and does nothing.
void V4l2CameraFeed::closeDevice() {
    if (s_->fd >= 0 && s_->streaming) setStreaming(false);
    for (auto& b : s_->buffers)
        if (b.start != MAP_FAILED) ::munmap(b.start, b.length);
    s_->buffers.clear();
    if (s_->fd >= 0) {
        v4l2_requestbuffers req{};
        // A count of zero asks the driver to free its buffers.
        req.count = 0;
        req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        req.memory = V4L2_MEMORY_MMAP;
        xioctl(s_->fd, VIDIOC_REQBUFS, &req);
        ::close(s_->fd);
    }
    s_->fd = -1;
    s_->streaming = false;
}

// Android is excluded by name because it defines __linux__ as well.
std::unique_ptr<CameraFeed> makeCameraFeed() {
#if defined(__linux__) && !defined(__ANDROID__)
    return std::make_unique<V4l2CameraFeed>();
#else
    return std::make_unique<NoCameraFeed>();
#endif
}

}  // namespace engine
