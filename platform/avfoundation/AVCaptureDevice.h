#pragma once
// The capture devices: discovery of the cameras by type, media and position, and the scripted camera
// that stands in for one. This machine has no camera: discovery finds none until a test scripts one.
// A scripted camera either works (its input opens and it shows the frames a test queues, one per
// capture tick, then nothing) or fails to open (making its input fails).

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace AVFoundation {

using AVCaptureDeviceType = std::string;
extern const AVCaptureDeviceType AVCaptureDeviceTypeBuiltInWideAngleCamera;
using AVMediaType = std::string;
extern const AVMediaType AVMediaTypeVideo;
enum class AVCaptureDevicePosition { unspecified = 0, back = 1, front = 2 };

// One picture of the camera: 8-bit grey levels, row by row.
struct CameraFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> luma;
};

class AVCaptureDevice {
  public:
    enum class Script { none, inputFails, works };

    AVCaptureDevice(AVCaptureDeviceType type, AVCaptureDevicePosition position, bool opens)
        : deviceType_(std::move(type)), position_(position), opens_(opens) {}

    // The devices of `type` for `mediaType` at `position`.
    static std::vector<std::shared_ptr<AVCaptureDevice>> devices(const AVCaptureDeviceType& type,
                                                                 const AVMediaType& mediaType,
                                                                 AVCaptureDevicePosition position);

    const AVCaptureDeviceType& deviceType() const { return deviceType_; }
    AVCaptureDevicePosition position() const { return position_; }
    bool opens() const { return opens_; }
    // The next frame in view, if any (each queued frame is shown once).
    std::optional<CameraFrame> nextFrame();

    // Test hooks: the back camera, and the frames it will show. Dropped by the process reset.
    static void script(Script script);
    static void queueFrame(CameraFrame frame);

  private:
    AVCaptureDeviceType deviceType_;
    AVCaptureDevicePosition position_;
    bool opens_;
};

}  // namespace AVFoundation
