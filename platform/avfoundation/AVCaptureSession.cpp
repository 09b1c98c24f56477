/*
 * Drives scanning from a repeating timer: each tick pulls one frame from the first input's device,
 * reads its QR codes and offers the resulting objects to the outputs in the order they were added.
 * The timer's presence is the running state, so starting or stopping twice does nothing.
 */
#include "avfoundation/AVCaptureSession.h"

#include "avfoundation/QRCodeReader.h"
#include "foundation/Log.h"

namespace AVFoundation {

namespace {
constexpr const char* kCategory = "platform.avfoundation";
}

AVCaptureSession::~AVCaptureSession() {
    if (timer_)
        timer_->invalidate();
}

void AVCaptureSession::addInput(std::shared_ptr<AVCaptureDeviceInput> input) {
    if (input)
        inputs_.push_back(std::move(input));
}

void AVCaptureSession::addOutput(std::shared_ptr<AVCaptureMetadataOutput> output) {
    if (output)
        outputs_.push_back(std::move(output));
}

void AVCaptureSession::startRunning() {
    if (timer_)
        return;
    Foundation::Log::debug(kCategory, "AVCaptureSession.startRunning");
    // The timer must not own the session, or a running session could never be destroyed. Taking
    // the weak pointer requires the session to be owned by a shared_ptr.
    std::weak_ptr<AVCaptureSession> weak = shared_from_this();
    timer_ = Foundation::Timer::scheduledTimer(kFrameInterval, true, [weak](Foundation::Timer&) {
        if (auto self = weak.lock())
            self->captureFrame();
    });
}

void AVCaptureSession::stopRunning() {
    if (!timer_)
        return;
    Foundation::Log::debug(kCategory, "AVCaptureSession.stopRunning");
    timer_->invalidate();
    timer_.reset();
}

void AVCaptureSession::captureFrame() {
    if (inputs_.empty())
        return;
    // Takes the frame off the queue even when no output is there to receive its codes.
    auto frame = inputs_.front()->device()->nextFrame();
    if (!frame)
        return;
    std::vector<std::shared_ptr<AVMetadataObject>> objects;
    for (auto& code : QRCodeReader::read(*frame))
        objects.push_back(std::make_shared<AVMetadataMachineReadableCodeObject>(
            AVMetadataObjectTypeQRCode, code.bounds, std::move(code.text)));
    // An output's delegate may stop the session or drop it: work on a copy.
    auto self = shared_from_this();
    auto outputs = outputs_;
    for (const auto& output : outputs)
        output->deliver(objects);
}

}  // namespace AVFoundation
