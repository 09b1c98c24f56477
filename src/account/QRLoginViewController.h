#pragma once
// Sign-in by the QR code the service's website shows: the back camera's picture fills the screen, the
// first code read is sent to the service (as one path segment), and a user in the reply becomes the
// current user; the code is kept in the secure store for the silent sign-in at the next start (never in
// the defaults or the log), and this screen and the sign-in screen beneath it close. A refused or
// failed code starts scanning again without a message. No camera: a console line; a camera that cannot
// be opened: an alert, and no scanning for the rest of the screen's life.

#include <memory>
#include <string>

#include "avfoundation/AVCaptureMetadataOutput.h"
#include "avfoundation/AVCaptureSession.h"
#include "avfoundation/AVCaptureVideoPreviewLayer.h"
#include "shell/BaseViewController.h"

namespace lvt {

class QRLoginViewController : public BaseViewController,
                              public AVFoundation::AVCaptureMetadataOutputObjectsDelegate {
  public:
    static inline const std::string kNoCameraText = "Failed to get the camera device";
    static constexpr unsigned kReadSound = 4095;

    QRLoginViewController();

    std::shared_ptr<AVFoundation::AVCaptureSession> captureSession =
        std::make_shared<AVFoundation::AVCaptureSession>();
    std::shared_ptr<AVFoundation::AVCaptureVideoPreviewLayer> previewLayer;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool prefersStatusBarHidden() const override { return true; }
    unsigned supportedInterfaceOrientations() const override;

    void showScanningNotSupported();
    void loginWithQrCode(const std::string& code);
    void captureOutput(AVFoundation::AVCaptureMetadataOutput& output,
                       const std::vector<std::shared_ptr<AVFoundation::AVMetadataObject>>& metadataObjects,
                       AVFoundation::AVCaptureConnection& connection) override;

    static void registerInterfaceFile();

  private:
    std::shared_ptr<UIKit::UIView> qrCodeFrameView;

    void setUpCamera();
    void resumeScanning();
    void dismissPresented();
};

}  // namespace lvt
