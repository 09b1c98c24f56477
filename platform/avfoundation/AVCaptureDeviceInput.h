#pragma once
// A capture session's input from a device. Making one fails, with an error, for a device that cannot be
// opened.

#include <memory>
#include <optional>

#include "avfoundation/AVCaptureDevice.h"
#include "foundation/NSError.h"

namespace AVFoundation {

class AVCaptureDeviceInput {
  public:
    explicit AVCaptureDeviceInput(std::shared_ptr<AVCaptureDevice> device) : device_(std::move(device)) {}

    // Null, with `error` set when given, when the device cannot be opened.
    static std::shared_ptr<AVCaptureDeviceInput> make(const std::shared_ptr<AVCaptureDevice>& device,
                                                      std::optional<Foundation::NSError>* error = nullptr);

    const std::shared_ptr<AVCaptureDevice>& device() const { return device_; }

  private:
    std::shared_ptr<AVCaptureDevice> device_;
};

}  // namespace AVFoundation
