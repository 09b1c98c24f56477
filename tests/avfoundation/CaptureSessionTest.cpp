// The scripted camera and the capture session: discovery by script, an input that cannot open, codes
// read from drawn frames and handed to the metadata output on the run loop, and the preview layer's
// mapping of a code's bounds.

#include <gtest/gtest.h>

#include "QRFrames.h"
#include "avfoundation/AVCaptureDeviceInput.h"
#include "avfoundation/AVCaptureSession.h"
#include "avfoundation/AVCaptureVideoPreviewLayer.h"
#include "foundation/RunLoop.h"

namespace lvt::testing {
namespace {

using namespace AVFoundation;

// Keeps each callback as an entry of its own, so a test can count both the callbacks and the codes
// in each. The shared pointers keep the objects alive after the callback returns.
struct Recorder : AVCaptureMetadataOutputObjectsDelegate {
    std::vector<std::vector<std::shared_ptr<AVMetadataObject>>> calls;
    void captureOutput(AVCaptureMetadataOutput&,
                       const std::vector<std::shared_ptr<AVMetadataObject>>& objects,
                       AVCaptureConnection&) override {
        calls.push_back(objects);
    }
};

// Asks for the devices afresh at each call, so the answer follows the script in force at that
// moment.
std::vector<std::shared_ptr<AVCaptureDevice>> backCameras() {
    return AVCaptureDevice::devices(AVCaptureDeviceTypeBuiltInWideAngleCamera, AVMediaTypeVideo,
                                    AVCaptureDevicePosition::back);
}

std::string text(const std::shared_ptr<AVMetadataObject>& object) {
    auto code = std::dynamic_pointer_cast<AVMetadataMachineReadableCodeObject>(object);
    return code && code->stringValue ? *code->stringValue : "<none>";
}

// The script is set for the whole class of devices and not put back here, so the first expectation
// needs a process in which no camera has been scripted yet.
TEST(CaptureSession, DiscoveryAndOpeningFollowTheScript) {
    EXPECT_TRUE(backCameras().empty()) << "no camera on this machine";
    AVCaptureDevice::script(AVCaptureDevice::Script::inputFails);
    // With this script the camera is still listed; the failure comes only when an input is made
    // from it.
    ASSERT_EQ(backCameras().size(), 1u);
    std::optional<Foundation::NSError> error;
    EXPECT_FALSE(AVCaptureDeviceInput::make(backCameras()[0], &error));
    EXPECT_TRUE(error);
    EXPECT_TRUE(AVCaptureDevice::devices(AVCaptureDeviceTypeBuiltInWideAngleCamera, AVMediaTypeVideo,
                                         AVCaptureDevicePosition::front)
                    .empty());
    AVCaptureDevice::script(AVCaptureDevice::Script::works);
    EXPECT_TRUE(AVCaptureDeviceInput::make(backCameras()[0]));
}

TEST(CaptureSession, ReadsTheCodesOfEachFrameWhileRunning) {
    AVCaptureDevice::script(AVCaptureDevice::Script::works);
    auto session = std::make_shared<AVCaptureSession>();
    session->addInput(AVCaptureDeviceInput::make(backCameras()[0]));
    auto output = std::make_shared<AVCaptureMetadataOutput>();
    auto recorder = std::make_shared<Recorder>();
    output->setMetadataObjectsDelegate(recorder);
    output->metadataObjectTypes = {AVMetadataObjectTypeQRCode};
    session->addOutput(output);

    auto two = blankFrame(640, 320);
    drawCode(two, "trái", 20, 40);
    drawCode(two, "phải", 360, 40);
    // Queued while the session is stopped, this frame is not lost: it waits and becomes the first
    // one reported after the start.
    AVCaptureDevice::queueFrame(codeFrame("before the start"));
    auto& loop = Foundation::RunLoop::main();
    loop.advance(1);
    EXPECT_TRUE(recorder->calls.empty()) << "a stopped session reads nothing";

    session->startRunning();
    AVCaptureDevice::queueFrame(blankFrame());
    AVCaptureDevice::queueFrame(two);
    loop.advance(1);
    // Three frames were waiting, and one advance of the loop handles them all. The blank one makes
    // no callback, which leaves entry 0 for the early frame and entry 1 for the frame with two
    // codes.
    ASSERT_EQ(recorder->calls.size(), 2u) << "a frame without a code is not reported";
    EXPECT_EQ(text(recorder->calls[0][0]), "before the start");
    ASSERT_EQ(recorder->calls[1].size(), 2u);
    // Compared as a set, since the order of codes within one frame is not something the test
    // relies on.
    std::set<std::string> both{text(recorder->calls[1][0]), text(recorder->calls[1][1])};
    EXPECT_EQ(both, (std::set<std::string>{"trái", "phải"}));

    // Bounds in the picture's unit square, mapped onto the preview layer.
    const auto& bounds = recorder->calls[0][0]->bounds;
    // 20 / 320 is 0.0625, so a left edge from 0.0425 to 0.0825 passes: the reader need not find
    // the drawn edge exactly.
    EXPECT_NEAR(bounds.origin.x, 20.0 / 320, 0.02);
    EXPECT_GT(bounds.size.width, 0.2);
    AVCaptureVideoPreviewLayer layer(session);
    layer.setFrame({0, 0, 640, 640});
    auto shown = layer.transformedMetadataObjectForMetadataObject(recorder->calls[0][0]);
    // Measured against the bounds the reader reported, not the drawn ones, so only rounding is
    // allowed for: a left edge of 0.0625 would land at 40 on this layer 640 wide.
    EXPECT_NEAR(shown->bounds.origin.x, bounds.origin.x * 640, 1e-9);
    EXPECT_EQ(text(shown), "before the start");

    session->stopRunning();
    AVCaptureDevice::queueFrame(codeFrame("after the stop"));
    loop.advance(1);
    EXPECT_EQ(recorder->calls.size(), 2u);
    // Changed before the restart so that the QR code queued after the stop meets an output asking
    // only for faces. The count staying at 2 shows the filter at work only if that frame is still
    // waiting, as the one queued before the first start was.
    output->metadataObjectTypes = {AVMetadataObjectTypeFace};
    session->startRunning();
    loop.advance(1);
    EXPECT_EQ(recorder->calls.size(), 2u) << "codes are not among the types asked for";
}

}  // namespace
}  // namespace lvt::testing
