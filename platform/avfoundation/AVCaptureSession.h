#pragma once
// A capture session: inputs from devices and metadata outputs. While it runs, a tick on the main run
// loop (kFrameInterval) takes the next frame of its first input's device, reads the QR codes in it and
// hands them to every metadata output as code objects. Starting and stopping are logged.

#include <memory>
#include <vector>

#include "avfoundation/AVCaptureDeviceInput.h"
#include "avfoundation/AVCaptureMetadataOutput.h"
#include "foundation/Timer.h"

namespace AVFoundation {

class AVCaptureSession : public std::enable_shared_from_this<AVCaptureSession> {
  public:
    static constexpr double kFrameInterval = 1.0 / 15;

    ~AVCaptureSession();

    bool canAddInput(const std::shared_ptr<AVCaptureDeviceInput>& input) const { return input != nullptr; }
    void addInput(std::shared_ptr<AVCaptureDeviceInput> input);
    bool canAddOutput(const std::shared_ptr<AVCaptureMetadataOutput>& output) const {
        return output != nullptr;
    }
    void addOutput(std::shared_ptr<AVCaptureMetadataOutput> output);
    const std::vector<std::shared_ptr<AVCaptureDeviceInput>>& inputs() const { return inputs_; }

    void startRunning();
    void stopRunning();
    bool isRunning() const { return timer_ != nullptr; }

  private:
    void captureFrame();

    std::vector<std::shared_ptr<AVCaptureDeviceInput>> inputs_;
    std::vector<std::shared_ptr<AVCaptureMetadataOutput>> outputs_;
    std::shared_ptr<Foundation::Timer> timer_;
};

}  // namespace AVFoundation
