/*
 * Scales a metadata object from the picture's unit square to the layer's size and returns a new
 * object, leaving the given one unchanged.
 */
#include "avfoundation/AVCaptureVideoPreviewLayer.h"

namespace AVFoundation {

std::shared_ptr<AVMetadataObject> AVCaptureVideoPreviewLayer::transformedMetadataObjectForMetadataObject(
    const std::shared_ptr<AVMetadataObject>& object) const {
    if (!object)
        return nullptr;
    const auto size = bounds().size;
    // In a layer 300 wide and 600 high, an origin of (0.5, 0.25) becomes (150, 150) and a size of
    // 0.2 by 0.1 becomes 60 by 60.
    CoreGraphics::CGRect mapped{object->bounds.origin.x * size.width, object->bounds.origin.y * size.height,
                                object->bounds.size.width * size.width,
                                object->bounds.size.height * size.height};
    if (auto code = std::dynamic_pointer_cast<AVMetadataMachineReadableCodeObject>(object))
        return std::make_shared<AVMetadataMachineReadableCodeObject>(code->type, mapped, code->stringValue);
    return std::make_shared<AVMetadataObject>(object->type, mapped);
}

}  // namespace AVFoundation
