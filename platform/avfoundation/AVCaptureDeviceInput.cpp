/*
 * Builds a capture input only for a device that exists and opens; a null device gives the same
 * error as one that fails to open.
 */
#include "avfoundation/AVCaptureDeviceInput.h"

namespace AVFoundation {

std::shared_ptr<AVCaptureDeviceInput> AVCaptureDeviceInput::make(
    const std::shared_ptr<AVCaptureDevice>& device, std::optional<Foundation::NSError>* error) {
    if (!device || !device->opens()) {
        if (error)
            *error = Foundation::NSError{"AVFoundationErrorDomain", -11814, "Cannot open the camera."};
        return nullptr;
    }
    return std::make_shared<AVCaptureDeviceInput>(device);
}

}  // namespace AVFoundation
