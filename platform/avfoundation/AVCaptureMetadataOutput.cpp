/*
 * Filters the objects found in a frame down to the requested types and passes the rest to the
 * delegate in one call, keeping their order.
 */
#include "avfoundation/AVCaptureMetadataOutput.h"

#include <algorithm>

namespace AVFoundation {

const AVMetadataObjectType AVMetadataObjectTypeQRCode = "org.iso.QRCode";
const AVMetadataObjectType AVMetadataObjectTypeFace = "face";

void AVCaptureMetadataOutput::deliver(const std::vector<std::shared_ptr<AVMetadataObject>>& found) {
    std::vector<std::shared_ptr<AVMetadataObject>> wanted;
    for (const auto& object : found)
        if (std::find(metadataObjectTypes.begin(), metadataObjectTypes.end(), object->type) !=
            metadataObjectTypes.end())
            wanted.push_back(object);
    // The lock also keeps the delegate alive until its call returns, even if the call releases its
    // last owner.
    auto delegate = delegate_.lock();
    if (wanted.empty() || !delegate)
        return;
    AVCaptureConnection connection;
    delegate->captureOutput(*this, wanted, connection);
}

}  // namespace AVFoundation
