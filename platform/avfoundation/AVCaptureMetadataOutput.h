#pragma once
// A capture session's metadata output: the objects found in each frame, of the types asked for, go to
// its delegate on the main queue. A frame in which nothing is found is not reported.

#include <memory>
#include <vector>

#include "avfoundation/AVMetadataObject.h"

namespace AVFoundation {

class AVCaptureMetadataOutput;
class AVCaptureConnection {};

class AVCaptureMetadataOutputObjectsDelegate {
  public:
    virtual ~AVCaptureMetadataOutputObjectsDelegate() = default;
    virtual void captureOutput(AVCaptureMetadataOutput& output,
                               const std::vector<std::shared_ptr<AVMetadataObject>>& metadataObjects,
                               AVCaptureConnection& connection) = 0;
};

class AVCaptureMetadataOutput {
  public:
    // The delegate is held weakly; its calls come on the main queue.
    void setMetadataObjectsDelegate(const std::shared_ptr<AVCaptureMetadataOutputObjectsDelegate>& delegate) {
        delegate_ = delegate;
    }
    std::shared_ptr<AVCaptureMetadataOutputObjectsDelegate> metadataObjectsDelegate() const {
        return delegate_.lock();
    }
    std::vector<AVMetadataObjectType> availableMetadataObjectTypes() const {
        return {AVMetadataObjectTypeQRCode};
    }
    std::vector<AVMetadataObjectType> metadataObjectTypes;

    // Reports the objects of the asked types among `found`; nothing when none is left.
    void deliver(const std::vector<std::shared_ptr<AVMetadataObject>>& found);

  private:
    std::weak_ptr<AVCaptureMetadataOutputObjectsDelegate> delegate_;
};

}  // namespace AVFoundation
