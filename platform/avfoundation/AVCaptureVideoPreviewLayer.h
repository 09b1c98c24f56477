#pragma once
// The layer that would show a capture session's picture. Nothing is drawn here: it keeps its session
// and gravity, and turns a metadata object's bounds (the picture's unit square) into its own points.

#include <memory>

#include "avfoundation/AVCaptureSession.h"
#include "avfoundation/AVPlayerLayer.h"
#include "quartzcore/CALayer.h"

namespace AVFoundation {

class AVCaptureVideoPreviewLayer : public QuartzCore::CALayer {
  public:
    explicit AVCaptureVideoPreviewLayer(std::shared_ptr<AVCaptureSession> session)
        : session_(std::move(session)) {}

    const std::shared_ptr<AVCaptureSession>& session() const { return session_; }
    const AVLayerVideoGravity& videoGravity() const { return videoGravity_; }
    void setVideoGravity(AVLayerVideoGravity gravity) { videoGravity_ = std::move(gravity); }

    // The object with its bounds in this layer's coordinates; null for none.
    std::shared_ptr<AVMetadataObject> transformedMetadataObjectForMetadataObject(
        const std::shared_ptr<AVMetadataObject>& object) const;

  private:
    std::shared_ptr<AVCaptureSession> session_;
    AVLayerVideoGravity videoGravity_ = AVLayerVideoGravityResizeAspect;
};

}  // namespace AVFoundation
