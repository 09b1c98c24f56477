// The QR sign-in screen pushed from the sign-in screen, reading drawn codes from the scripted camera:
// no camera, a camera that cannot open, refused codes (scanning again, silently), codes that need
// encoding reaching the stub as one path segment, a success, and leaving and coming back.

#include <gtest/gtest.h>

#include "ScreenFixture.h"
#include "account/QRLoginViewController.h"
#include "audiotoolbox/AudioServices.h"
#include "avfoundation/AVCaptureDevice.h"
#include "avfoundation/QRFrames.h"
#include "foundation/Log.h"
#include "security/Keychain.h"
#include "service/GlobalEntity.h"
#include "uikit/UIAlertController.h"

namespace lvt::testing {
namespace {

using namespace UIKit;
using AVFoundation::AVCaptureDevice;

// Takes the QR sign-in screen through its whole course: a scripted camera is installed, the screen
// is reached by tapping through the menu and the sign-in screen, and frames drawn from text are
// queued for it to read. The tests then compare what came of it in the stub's request log, the
// keychain, the defaults, the captured log and the navigation stack. The fixture keeps the screens
// that open() found, and the scanning state is read from the QR screen among them, so open() has
// to run first.
const std::string kQrPath = "/api/user/qr_code/login/";

std::string percentDecoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The second hex digit sits at i + 2, so that index has to exist. In "a%2F" the '%' is at
        // 1 and 3 < 4 holds, giving "a/"; in "a%2" 3 < 3 fails and the '%' is copied as it stands.
        if (text[i] == '%' && i + 2 < text.size()) {
            // Works byte by byte, so a multi-byte UTF-8 character is put together again from its
            // several escapes.
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

class QRLoginTest : public AccountScreenTest {
  protected:
    std::shared_ptr<QRLoginViewController> open(AVCaptureDevice::Script camera) {
        // The camera is scripted before the screen is pushed, so that the screen already finds it
        // in this state when it appears.
        AVCaptureDevice::script(camera);
        login = openFromMenu<LoginViewController>("login");
        tap(login->btnQrLogin.lock());
        settle();
        screen = std::dynamic_pointer_cast<QRLoginViewController>(top());
        EXPECT_TRUE(screen);
        return screen;
    }
    // The session is tested for null first, since a camera that cannot open leaves the screen
    // without one.
    bool scanning() const { return screen->captureSession && screen->captureSession->isRunning(); }
    std::vector<stub::LoggedRequest> qrRequests() {
        std::vector<stub::LoggedRequest> found;
        // rfind at position 0 can match only at the start, which makes this a prefix test;
        // whatever follows the prefix is the code.
        for (const auto& r : stub->requests())
            if (r.path.rfind(kQrPath, 0) == 0)
                found.push_back(r);
        return found;
    }
    // Shows `code` to the camera and waits for its request to be answered and handled.
    void show(const std::string& code) {
        // Counted before the frame is queued, so that requests of earlier codes cannot satisfy the
        // wait below.
        const auto before = qrRequests().size();
        AVCaptureDevice::queueFrame(codeFrame(code));
        settle(0.2);
        // A failed ASSERT leaves only show(); the test that called it goes on.
        ASSERT_TRUE(waitFor([&] { return qrRequests().size() == before + 1; }, "the QR request"));
        settle();
    }

    std::shared_ptr<LoginViewController> login;
    std::shared_ptr<QRLoginViewController> screen;
};

TEST_F(QRLoginTest, NoCameraWritesOneLineAndShowsNothing) {
    // The capture starts before open(), as the line is written while the screen comes up.
    Foundation::LogCapture log;
    open(AVCaptureDevice::Script::none);
    EXPECT_NE(log.text().find("Failed to get the camera device"), std::string::npos);
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_FALSE(screen->previewLayer) << "no picture";
}

TEST_F(QRLoginTest, ACameraThatCannotOpenAlertsAndNeverScans) {
    open(AVCaptureDevice::Script::inputFails);
    auto alert = std::dynamic_pointer_cast<UIAlertController>(screen->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle().value_or(""), "Scanning not supported");
    EXPECT_TRUE(alert->simulateTapAction("OK"));
    settle();
    EXPECT_FALSE(screen->captureSession);
    // Covering the screen and uncovering it makes the same instance appear a second time.
    app->rootViewController->pushViewController(make<UIViewController>(), false);
    app->rootViewController->popViewController(false);
    settle();
    EXPECT_FALSE(screen->captureSession) << "appearing again starts nothing";
}

TEST_F(QRLoginTest, RefusedCodesGoAsOneSegmentAndScanningResumesSilently) {
    stub->addRoute(stub::Route::withBody("POST", kQrPath + "*", R"({"code": 401, "error": "Mã hết hạn"})"));
    Foundation::LogCapture log;
    open(AVCaptureDevice::Script::works);
    ASSERT_TRUE(scanning());
    // Each code strains the path in its own way: separators with query and fragment marks, a dot
    // segment, blanks and non-ASCII letters, great length, and a text that looks like an accepting
    // reply.
    const std::string codes[] = {"a/../b?x=1#y", "..", "mã đăng nhập ✓", std::string(1000, 'q'),
                                 R"({"code": 200})"};
    for (const auto& code : codes) {
        SCOPED_TRACE(code.substr(0, 20));
        show(code);
        auto sent = qrRequests().back();
        const auto segment = sent.path.substr(kQrPath.size());
        // An unescaped '/' would split the code into two segments and an unescaped '?' would begin
        // a query. Decoding the segment then shows that nothing was lost or altered.
        EXPECT_EQ(segment.find('/'), std::string::npos) << sent.path;
        EXPECT_EQ(sent.target.find('?'), std::string::npos);
        EXPECT_EQ(percentDecoded(segment), code);
        EXPECT_TRUE(waitFor([&] { return scanning(); }, "scanning again"))
            << "a refusal starts scanning again";
        EXPECT_TRUE(hudText().empty() || hudText().find("Mã hết hạn") == std::string::npos);
        EXPECT_FALSE(GlobalEntity::currentUser());
        EXPECT_EQ(log.text().find(code), std::string::npos) << "the code never reaches the log";
    }
    // The expected vector holds 4095 once for each of the five codes, so a missing or doubled
    // sound fails too.
    EXPECT_EQ(AudioToolbox::playedSystemSounds(),
              std::vector<AudioToolbox::SystemSoundID>(std::size(codes), 4095));
    EXPECT_FALSE(Security::Keychain::password("SAVED_QR_CODE").has_value());
    EXPECT_EQ(defaultsText("LOGIN_PROVIDER"), "");

    // A frame without a code reports nothing and sends nothing.
    const auto before = qrRequests().size();
    AVCaptureDevice::queueFrame(blankFrame());
    settle();
    EXPECT_EQ(qrRequests().size(), before);
    EXPECT_TRUE(scanning());
}

TEST_F(QRLoginTest, AcceptedCodeSignsInAndClosesBothScreens) {
    Foundation::LogCapture log;
    open(AVCaptureDevice::Script::works);
    const std::string code = "web-login-7f3a";
    show(code);
    // The request is logged before its reply has been handled, so the user is waited for
    // separately.
    ASSERT_TRUE(waitFor([&] { return GlobalEntity::currentUser() != nullptr; }, "the sign-in"));
    settle();
    EXPECT_EQ(qrRequests().size(), 1u);
    EXPECT_EQ(GlobalEntity::currentUser()->loginProvider, LoginProviderType::Qr);
    EXPECT_EQ(defaultsText("LOGIN_PROVIDER"), "3");
    EXPECT_EQ(Security::Keychain::password("SAVED_QR_CODE").value_or(""), code);
    EXPECT_EQ(defaultsText("SAVED_QR_CODE"), "") << "the code stays out of the defaults";
    EXPECT_EQ(log.text().find(code), std::string::npos);
    EXPECT_EQ(app->rootViewController->viewControllers().size(), 1u) << "the QR and sign-in screens are gone";
    EXPECT_EQ(menu->userNameLabel()->text().value_or(""), "Thu Hương");
    // The fixture's shared pointer keeps the closed screen alive, so its session can still be
    // asked.
    EXPECT_FALSE(scanning());
}

TEST_F(QRLoginTest, LeavingStopsScanningAndComingBackResumesIt) {
    open(AVCaptureDevice::Script::works);
    ASSERT_TRUE(scanning());
    // The screen stays in the stack underneath, so `screen` still refers to the one that the pop
    // brings back.
    app->rootViewController->pushViewController(make<UIViewController>(), false);
    settle();
    EXPECT_FALSE(scanning());
    app->rootViewController->popViewController(false);
    settle();
    EXPECT_TRUE(scanning());
}

}  // namespace
}  // namespace lvt::testing
