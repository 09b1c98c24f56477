/*
 * Runs the camera for one QR sign-in and trades the text of the code for a user. Loading the view
 * builds the capture session, the preview and the green frame; captureOutput stops the session at
 * its first report and hands the code to loginWithQrCode, whose reply either starts the session
 * again or stores the user and leaves the screen. The session is the state they share, and whoever
 * starts or stops it first checks that it is still there, because a camera that cannot be opened
 * sets it to null.
 */
#include "account/QRLoginViewController.h"

#include <algorithm>

#include "audiotoolbox/AudioServices.h"
#include "avfoundation/AVCaptureDevice.h"
#include "avfoundation/AVCaptureDeviceInput.h"
#include "foundation/Log.h"
#include "security/Keychain.h"
#include "service/ConstantsJson.h"
#include "service/GlobalEntity.h"
#include "service/JsonMapper.h"
#include "service/ServiceHttpClient.h"
#include "service/model/LoginEntity.h"
#include "shell/AppDelegate.h"
#include "shell/InterfaceFiles.h"
#include "shell/LeftMenuViewController.h"
#include "shell/UIFontExtension.h"
#include "uikit/UIAlertController.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINib.h"
#include "uikit/UIScreen.h"

namespace lvt {

using namespace UIKit;
namespace AV = AVFoundation;

namespace {
constexpr const char* kQRLog = "account";
constexpr double kMessageSeconds = 2;
}  // namespace

QRLoginViewController::QRLoginViewController() {
    InterfaceFiles::registerMissing<QRLoginViewController>();
}

// Answers with UIKit's own default and so passes over whatever BaseViewController would say.
unsigned QRLoginViewController::supportedInterfaceOrientations() const {
    return UIViewController::supportedInterfaceOrientations();
}

void QRLoginViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setUpCamera();
}

// The preview layer goes in before the frame view, so that the frame lies above the picture. Both
// early returns leave previewLayer and qrCodeFrameView null, which is why captureOutput tests them
// before use.
void QRLoginViewController::setUpCamera() {
    auto devices = AV::AVCaptureDevice::devices(AV::AVCaptureDeviceTypeBuiltInWideAngleCamera,
                                                AV::AVMediaTypeVideo, AV::AVCaptureDevicePosition::back);
    if (devices.empty()) {
        Foundation::Log::info(kQRLog, kNoCameraText);
        return;
    }
    auto input = AV::AVCaptureDeviceInput::make(devices.front());
    if (!input) {
        showScanningNotSupported();
        return;
    }
    captureSession->addInput(input);
    auto output = std::make_shared<AV::AVCaptureMetadataOutput>();
    // The output joins the session before its types are set: AVFoundation offers the QR type only
    // from an output that is already connected to a video input.
    captureSession->addOutput(output);
    output->setMetadataObjectsDelegate(selfAs<QRLoginViewController>());
    output->metadataObjectTypes = {AV::AVMetadataObjectTypeQRCode};

    previewLayer = std::make_shared<AV::AVCaptureVideoPreviewLayer>(captureSession);
    previewLayer->setVideoGravity(AV::AVLayerVideoGravityResizeAspectFill);
    previewLayer->setFrame(view()->layer()->bounds());
    view()->layer()->addSublayer(previewLayer);
    captureSession->startRunning();

    // Made without a frame, so nothing shows until captureOutput places it round a code.
    qrCodeFrameView = make<UIView>();
    qrCodeFrameView->layer()->setBorderColor(UIColor::green().cgColor());
    qrCodeFrameView->layer()->setBorderWidth(2);
    view()->addSubview(qrCodeFrameView);
    view()->bringSubviewToFront(qrCodeFrameView);
}

void QRLoginViewController::showScanningNotSupported() {
    auto alert = make<UIAlertController>(
        "Scanning not supported",
        "Your device does not support scanning a code from an item. Please use a device with a camera.",
        UIAlertControllerStyle::alert);
    alert->addAction(UIAlertAction::make("OK", UIAlertActionStyle::defaultStyle, nullptr));
    present(alert, true);
    // Dropping the session is what ends scanning: the appearance methods and resumeScanning find
    // null and leave the camera alone.
    captureSession.reset();
}

// With a working camera viewDidLoad has already started the session at the first appearance, so
// this start serves a return to the screen.
void QRLoginViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    if (captureSession && !captureSession->isRunning())
        captureSession->startRunning();
}

void QRLoginViewController::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    if (captureSession && captureSession->isRunning())
        captureSession->stopRunning();
}

// The test matters because in UIKit a controller that presents nothing passes dismiss on to its
// own presenter, which could close this screen instead.
void QRLoginViewController::dismissPresented() {
    if (presentedViewController())
        dismiss(true);
}

void QRLoginViewController::captureOutput(
    AV::AVCaptureMetadataOutput&, const std::vector<std::shared_ptr<AV::AVMetadataObject>>& metadataObjects,
    AV::AVCaptureConnection&) {
    // Stopped before anything else: a code held in view is reported again and again, and each
    // report would send another sign-in.
    if (captureSession)
        captureSession->stopRunning();
    if (metadataObjects.empty()) {
        dismissPresented();
        return;
    }
    // Only the first object counts, even with several codes in view. The cast gives null for an
    // object that is not a machine-readable code.
    auto code = std::dynamic_pointer_cast<AV::AVMetadataMachineReadableCodeObject>(metadataObjects.front());
    if (!code || !code->stringValue)
        return;
    AudioToolbox::AudioServicesPlaySystemSound(kReadSound);
    if (previewLayer && qrCodeFrameView) {
        // Metadata comes in the capture device's coordinates; the layer converts it to its own,
        // where the frame view can use the bounds.
        if (auto shown = previewLayer->transformedMetadataObjectForMetadataObject(code))
            qrCodeFrameView->setFrame(shown->bounds);
    }
    loginWithQrCode(*code->stringValue);
    dismissPresented();
}

void QRLoginViewController::resumeScanning() {
    if (captureSession && !captureSession->isRunning())
        captureSession->startRunning();
}

void QRLoginViewController::loginWithQrCode(const std::string& code) {
    // The code is a credential: it never reaches the log.
    Foundation::Log::info(kQRLog, "QR code read: signing in");
    // The request does not keep the screen alive: if the screen is gone when the reply comes, the
    // reply is dropped and no user is set. The code is captured by value because the reference
    // ends with this call.
    std::weak_ptr<QRLoginViewController> weak = selfAs<QRLoginViewController>();
    ServiceHttpClient::signIn(HTTPClient::HTTPMethod::post, ConstantsJson::qrLoginUrl(code))
        .task.continueWith([weak, code](const Tasks::Task<std::string>& task) {
            auto self = weak.lock();
            if (!self)
                return;
            // A failed request, an unreadable reply, a code other than 200 and a reply without a
            // user all end as a null user and share one way out.
            auto reply = task.isSucceeded() ? JsonMapper::map<LoginEntity>(task.result()) : nullptr;
            auto user = reply && reply->code == 200 ? reply->user() : nullptr;
            if (!user) {
                Foundation::Log::info(kQRLog, "QR sign-in refused or failed: scanning again");
                self->resumeScanning();
                return;
            }
            GlobalEntity::setCurrentUser(user);
            // The provider is set on the object GlobalEntity hands back, so it lands on the
            // current user whether or not that is the reply's own object.
            if (auto user = GlobalEntity::currentUser())
                user->loginProvider = LoginProviderType::Qr;
            GlobalEntity::setLoginProvider(LoginProviderType::Qr);
            Security::Keychain::setPassword(LeftMenuViewController::kSavedQrCodeItem, code);
            // Said as the screen closes: read over the screen it goes back to.
            if (auto overlay = self->appOverlay())
                overlay->showMessage("Đăng nhập thành công", false, 1, kMessageSeconds);
            if (auto navigation = self->navigationController()) {
                // This screen and the sign-in screen beneath it.
                auto stack = navigation->viewControllers();
                // Two places down from this screen is the one to return to. With three screens on
                // the stack this one is at 2 and the target at 0; with two it is at 1, nothing
                // lies below the sign-in screen, and only this screen is popped.
                auto at = std::find(stack.begin(), stack.end(), self);
                if (at != stack.end() && at - stack.begin() >= 2)
                    navigation->popToViewController(*(at - 2), true);
                else
                    navigation->popViewController(true);
            }
            // Comes last, when the user, the provider and the saved code are already stored.
            if (auto app = AppDelegate::shared(); app && app->leftViewController)
                app->leftViewController->autoLogin();
        });
}

// The owner is unused because this layout has no outlets; setUpCamera adds the camera's views
// after loading. On a screen 667 high the hint starts at 547, and its flexible top margin keeps it
// at that distance from the bottom.
void QRLoginViewController::registerInterfaceFile() {
    UINib::registerOwned<QRLoginViewController>([](const std::shared_ptr<QRLoginViewController>&) {
        auto root = make<UIView>(UIScreen::main().bounds());
        root->setBackgroundColor(UIColor::black());
        auto hint =
            make<UILabel>(CGRect{16, root->bounds().size.height - 120, root->bounds().size.width - 32, 44});
        hint->setText("Đưa mã QR trên website vào khung hình");
        hint->setTextColor(UIColor::white());
        hint->setTextAlignment(NSTextAlignment::center);
        hint->setFont(UIFontExtension::mySystemFontOfSize(15));
        hint->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
        root->addSubview(hint);
        return root;
    });
}

}  // namespace lvt
