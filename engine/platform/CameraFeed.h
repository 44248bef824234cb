#pragma once
// A live camera picture. The feed is polled once per frame (update); the newest picture is kept
// as RGBA bytes with a counter that changes with every new picture, and the render layer uploads
// it into a texture when the counter moves. No thread is involved.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct CameraDevice {
    std::string name;   // what start() takes; unique per device
    std::string label;  // for people ("Integrated Camera")
    bool frontFacing = false;
    bool verticallyMirrored = false;  // the device delivers its picture upside down
};

struct CameraFrame {
    std::vector<std::uint8_t> rgba;  // width * height * 4, rows top to bottom
    int width = 0;
    int height = 0;
    std::uint64_t changeCount = 0;  // 0 until the first picture
};

class CameraFeed {
public:
    virtual ~CameraFeed() = default;

    virtual std::vector<CameraDevice> devices() = 0;
    virtual const char* backendName() const = 0;

    // Opens a device of devices() by name and starts it, asking for about requestedWidth x
    // requestedHeight (the device may choose another size; frame() tells). False, with a log
    // line, when the device is unknown or cannot be opened.
    bool start(const std::string& deviceName, int requestedWidth, int requestedHeight);
    void play();
    void pause();
    void stop();  // closes the device; the last picture stays in frame()

    bool isOpen() const { return device_.has_value(); }
    bool isPlaying() const { return playing_; }
    const std::optional<CameraDevice>& device() const { return device_; }
    int requestedWidth() const { return requestedWidth_; }
    int requestedHeight() const { return requestedHeight_; }

    // Takes the newest picture from an open, playing device; call once per frame.
    void update();
    const CameraFrame& frame() const { return frame_; }

    // Clockwise rotation, in degrees, that turns the picture upright.
    int rotationDegrees() const { return rotation_; }
    bool verticallyMirrored() const { return device_ && device_->verticallyMirrored; }

protected:
    virtual bool openDevice(const CameraDevice& device, int width, int height) = 0;
    virtual void closeDevice() = 0;
    virtual bool setStreaming(bool on) = 0;
    // Writes a newer picture into frame (size and bytes) and answers true, or answers false.
    virtual bool grab(CameraFrame& frame) = 0;
    // The device stopped working (unplugged): the feed closes.
    void lost();

    int rotation_ = 0;

private:
    std::optional<CameraDevice> device_;
    CameraFrame frame_;
    bool playing_ = false;
    int requestedWidth_ = 0;
    int requestedHeight_ = 0;
};

// Reports no camera at all.
class NoCameraFeed : public CameraFeed {
public:
    std::vector<CameraDevice> devices() override { return {}; }
    const char* backendName() const override { return "none"; }

protected:
    bool openDevice(const CameraDevice&, int, int) override { return false; }
    void closeDevice() override {}
    bool setStreaming(bool) override { return false; }
    bool grab(CameraFrame&) override { return false; }
};

// A made-up camera: colour bars and a square that move by one step per picture.
class FakeCameraFeed : public CameraFeed {
public:
    struct Options {
        std::vector<CameraDevice> devices{{"fake0", "Fake Camera", true, false}};
        int width = 640;  // the size it delivers, whatever is asked
        int height = 480;
        int rotationDegrees = 0;
    };
    FakeCameraFeed() : FakeCameraFeed(Options{}) {}
    explicit FakeCameraFeed(Options options);

    std::vector<CameraDevice> devices() override { return options_.devices; }
    const char* backendName() const override { return "fake"; }
    void unplug() { lost(); }

    // The pattern of picture number n, for comparing.
    static void drawPattern(CameraFrame& frame, int width, int height, std::uint64_t n);

protected:
    bool openDevice(const CameraDevice& device, int width, int height) override;
    void closeDevice() override {}
    bool setStreaming(bool) override { return true; }
    bool grab(CameraFrame& frame) override;

private:
    Options options_;
    std::uint64_t pictures_ = 0;
};

// Video4Linux2 capture devices that deliver YUYV. Every device counts as front-facing: a desktop
// or laptop camera faces its user.
class V4l2CameraFeed : public CameraFeed {
public:
    V4l2CameraFeed();
    ~V4l2CameraFeed() override;
    V4l2CameraFeed(const V4l2CameraFeed&) = delete;
    V4l2CameraFeed& operator=(const V4l2CameraFeed&) = delete;

    std::vector<CameraDevice> devices() override;
    const char* backendName() const override { return "v4l2"; }

protected:
    bool openDevice(const CameraDevice& device, int width, int height) override;
    void closeDevice() override;
    bool setStreaming(bool on) override;
    bool grab(CameraFrame& frame) override;

private:
    struct State;
    std::unique_ptr<State> s_;
};

// Packed YUYV (4:2:2, BT.601 studio range) to RGBA. stride is the source row length in bytes.
void convertYuyvToRgba(const std::uint8_t* src, int width, int height, int stride, std::uint8_t* dst);

// The backend for this machine: V4L2 on Linux, none elsewhere.
std::unique_ptr<CameraFeed> makeCameraFeed();

}  // namespace engine
