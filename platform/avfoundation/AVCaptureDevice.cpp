/*
 * Stands in for the camera hardware with one process-wide record: a script, the device made from
 * it and a queue of frames. Discovery creates the device on demand from the script, and frames
 * leave the queue in the order tests put them in. The queue belongs to the record, not to a device
 * object.
 */
#include "avfoundation/AVCaptureDevice.h"

#include "foundation/ProcessReset.h"

namespace AVFoundation {

const AVCaptureDeviceType AVCaptureDeviceTypeBuiltInWideAngleCamera =
    "AVCaptureDeviceTypeBuiltInWideAngleCamera";
const AVMediaType AVMediaTypeVideo = "vide";

namespace {

struct Camera {
    AVCaptureDevice::Script script = AVCaptureDevice::Script::none;
    std::shared_ptr<AVCaptureDevice> device;
    std::deque<CameraFrame> frames;
};

Camera& camera() {
    static Camera c = [] {
        Foundation::ProcessReset::add("avfoundation.camera", [] { camera() = Camera{}; });
        return Camera{};
    }();
    return c;
}

}  // namespace

std::vector<std::shared_ptr<AVCaptureDevice>> AVCaptureDevice::devices(const AVCaptureDeviceType& type,
                                                                       const AVMediaType& mediaType,
                                                                       AVCaptureDevicePosition position) {
    auto& c = camera();
    if (c.script == Script::none || type != AVCaptureDeviceTypeBuiltInWideAngleCamera ||
        mediaType != AVMediaTypeVideo || position == AVCaptureDevicePosition::front)
        return {};
    // Made once per script, so repeated discoveries return the same object. Asking for an
    // unspecified position also yields this back camera.
    if (!c.device)
        c.device =
            std::make_shared<AVCaptureDevice>(type, AVCaptureDevicePosition::back, c.script == Script::works);
    return {c.device};
}

std::optional<CameraFrame> AVCaptureDevice::nextFrame() {
    auto& frames = camera().frames;
    if (frames.empty())
        return std::nullopt;
    auto frame = std::move(frames.front());
    frames.pop_front();
    return frame;
}

void AVCaptureDevice::script(Script script) {
    camera().script = script;
    // Forces the next discovery to build a device with the new script's outcome. A device already
    // handed out keeps its old one, and queued frames stay.
    camera().device.reset();
}

void AVCaptureDevice::queueFrame(CameraFrame frame) {
    camera().frames.push_back(std::move(frame));
}

}  // namespace AVFoundation
