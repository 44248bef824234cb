/*
 * Runs a camera session and converts camera pictures to RGBA. The base class keeps the open device
 * and the playing flag and calls openDevice, setStreaming, grab and closeDevice to reach the
 * actual source; the fake feed draws a moving test pattern instead. start opens and plays, update
 * fetches pictures while playing, and stop or lost ends the session. The YUYV conversion uses no
 * feed state.
 */
#include "engine/platform/CameraFeed.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

bool CameraFeed::start(const std::string& deviceName, int requestedWidth, int requestedHeight) {
    // The old session ends before the checks, so a failed start leaves no camera open.
    stop();
    requestedWidth_ = requestedWidth;
    requestedHeight_ = requestedHeight;
    std::optional<CameraDevice> found;
    // The list is read to its end, so of two devices with the same name the later one is opened.
    for (auto& d : devices())
        if (d.name == deviceName) found = d;
    if (!found) {
        error("Camera: no device named \"" + deviceName + "\"");
        return false;
    }
    if (requestedWidth <= 0 || requestedHeight <= 0) {
        error("Camera: requested size " + std::to_string(requestedWidth) + " x " + std::to_string(requestedHeight) +
              " is not a picture size");
        return false;
    }
    if (!openDevice(*found, requestedWidth, requestedHeight)) return false;
    // Set only after a successful open: the other methods take a filled device_ to mean there is
    // something to close.
    device_ = found;
    playing_ = true;
    return true;
}

void CameraFeed::play() {
    if (!device_ || playing_) return;
    // If streaming cannot resume, the feed stays paused and play can be tried again.
    playing_ = setStreaming(true);
}

void CameraFeed::pause() {
    if (!device_ || !playing_) return;
    setStreaming(false);
    playing_ = false;
}

void CameraFeed::stop() {
    if (!device_) return;
    closeDevice();
    device_.reset();
    playing_ = false;
}

void CameraFeed::update() {
    if (!device_ || !playing_) return;
    // The count rises only with a new picture, so a reader can compare it to detect one.
    if (grab(frame_)) ++frame_.changeCount;
}

void CameraFeed::lost() {
    if (!device_) return;
    // Logged first, because stop clears the device and its name.
    error("Camera: lost the device \"" + device_->name + "\"");
    stop();
}

// --- fake -----------------------------------------------------------------------------------------

FakeCameraFeed::FakeCameraFeed(Options options) : options_(std::move(options)) {
    rotation_ = options_.rotationDegrees;
}

// The requested size is ignored; pictures have the size given in the options.
bool FakeCameraFeed::openDevice(const CameraDevice&, int, int) {
    if (options_.width <= 0 || options_.height <= 0) {
        error("Camera: the fake camera has no picture size");
        return false;
    }
    return true;
}

bool FakeCameraFeed::grab(CameraFrame& frame) {
    drawPattern(frame, options_.width, options_.height, pictures_++);
    return true;
}

// The picture depends only on the size and n, so equal inputs draw equal pixels. Width and height
// must be positive.
void FakeCameraFeed::drawPattern(CameraFrame& frame, int width, int height, std::uint64_t n) {
    static const std::uint8_t bars[8][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                            {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};
    frame.width = width;
    frame.height = height;
    frame.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    const int shift = static_cast<int>(n % static_cast<std::uint64_t>(width));
    // At 640 x 480 the side is 80 and the travel 560 x 400, so picture 100 has its square at (140,
    // 100). In a picture no larger than the square, travel is 1 and it stays at the corner.
    const int side = std::max(8, std::min(width, height) / 6);
    const int travelX = std::max(1, width - side), travelY = std::max(1, height - side);
    const int sx = static_cast<int>((n * 7) % static_cast<std::uint64_t>(travelX));
    const int sy = static_cast<int>((n * 5) % static_cast<std::uint64_t>(travelY));
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = frame.rgba.data() + static_cast<std::size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = row + x * 4;
            bool inSquare = x >= sx && x < sx + side && y >= sy && y < sy + side;
            if (inSquare) {
                p[0] = p[1] = p[2] = 128;
            } else {
                const auto& c = bars[((x + shift) % width) * 8 / width];
                p[0] = c[0];
                p[1] = c[1];
                p[2] = c[2];
            }
            p[3] = 255;
        }
    }
}

// --- conversion -----------------------------------------------------------------------------------

namespace {
inline std::uint8_t clamp8(int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }
}  // namespace

// Four source bytes (Y, U, Y, V) hold two pixels sharing one colour. stride is the source row
// length in bytes; output rows are packed without gaps.
void convertYuyvToRgba(const std::uint8_t* src, int width, int height, int stride, std::uint8_t* dst) {
    // Fixed-point BT.601: R = 1.164(Y-16) + 1.596(V-128), G = ... - 0.392(U-128) - 0.813(V-128),
    // B = ... + 2.017(U-128); scaled by 256.
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* s = src + static_cast<std::size_t>(y) * stride;
        std::uint8_t* d = dst + static_cast<std::size_t>(y) * width * 4;
        for (int x = 0; x < width; x += 2) {
            int u = s[1] - 128, v = s[3] - 128;
            int rv = 409 * v, guv = -100 * u - 208 * v, bu = 516 * u;
            // With an odd width the last group writes one pixel, but its four bytes are still
            // read.
            for (int k = 0; k < 2 && x + k < width; ++k) {
                // Adding 128 rounds the later shift: Y 235 without colour gives 65390 >> 8 = 255.
                int c = 298 * (s[k * 2] - 16) + 128;
                // Strong colours overshoot: Y 235 with V 255 gives 458, clamped to 255.
                d[0] = clamp8((c + rv) >> 8);
                d[1] = clamp8((c + guv) >> 8);
                d[2] = clamp8((c + bu) >> 8);
                d[3] = 255;
                d += 4;
            }
            s += 4;
        }
    }
}

}  // namespace engine
