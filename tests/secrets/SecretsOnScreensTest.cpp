// No secret in any output or file when a person signs in on the screens: a password typed on the
// sign-in screen and kept for the next start, a QR code shown to the camera and kept the same way, the
// session id the service answers with, and signing out of each. The password and the code stand only
// encrypted in the secure store; the session id stands in no file; none reaches standard output or
// error, the log or its file.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SecretSearch.h"
#include "account/QRLoginViewController.h"
#include "account/ScreenFixture.h"
#include "avfoundation/AVCaptureDevice.h"
#include "avfoundation/QRFrames.h"
#include "foundation/Log.h"
#include "security/Keychain.h"
#include "service/GlobalEntity.h"

namespace lvt::testing {
namespace {

const std::string sessionId = "sidS3CR3Tc4d9";
const std::string password = "pwS3CR3Tk2r7";
const std::string qrCode = "qrS3CR3Tb8w1";
const std::vector<std::string> secrets = {sessionId, password, qrCode};

std::string withSessionId(const std::string& fixture, const std::string& fixtureSid) {
    auto body = readFixture(fixture);
    const auto at = body.find(fixtureSid);
    EXPECT_NE(at, std::string::npos) << fixture;
    if (at != std::string::npos)
        body.replace(at, fixtureSid.size(), sessionId);
    return body;
}

class SecretsOnScreens : public AccountScreenTest {
  protected:
    void SetUp() override {
        AccountScreenTest::SetUp();
        stub->addRoute(stub::Route::withBody("POST", "/api/auth/login",
                                             withSessionId("service/login.json", "sid-test-0001")));
        stub->addRoute(stub::Route::withBody("POST", "/api/user/qr_code/login/*",
                                             withSessionId("service/qr_login.json", "sid-test-0003")));
    }

    bool signedIn() const { return GlobalEntity::currentUser() != nullptr; }

    // Every file of the data folder, the defaults written out first.
    std::vector<std::string> inFiles() const {
        Foundation::UserDefaults::standard().synchronize();
        return secretsInFiles(testDataFolder(), secrets);
    }

    // Taps the menu's account row, which signs the current user out.
    void signOut() {
        tapRow("login");
        settle(1);
        EXPECT_FALSE(signedIn());
    }
};

TEST_F(SecretsOnScreens, NoneInAnyOutputOrFileAndTheKeptOnesOnlyEncrypted) {
    const auto data = testDataFolder();
    const auto outputs = data.parent_path() / (data.filename().string() + "-outputs");
    std::filesystem::create_directories(outputs);
    Foundation::LogCapture log;
    auto logFile = Foundation::Log::addFile(data / "Library" / "Logs" / "app.log");
    CapturedDescriptors printed(outputs);
    const auto items = data / "Library" / "Keychain" / "items.bin";

    auto login = openFromMenu<LoginViewController>("login");
    ASSERT_TRUE(login);
    type(login->loginView->username, "thuhuong92");
    type(login->loginView->password, password);
    tap(login->btnLogin.lock());
    ASSERT_TRUE(waitFor([&] { return signedIn(); }, "the sign-in with the password"));
    settle();
    EXPECT_EQ(GlobalEntity::currentUser()->sid(), sessionId);
    EXPECT_EQ(Security::Keychain::password("SAVED_PASSWORD"), password) << "kept for the next start";
    EXPECT_TRUE(std::filesystem::exists(items));
    EXPECT_EQ(inFiles(), std::vector<std::string>{}) << "signed in with the password";
    signOut();

    AVFoundation::AVCaptureDevice::script(AVFoundation::AVCaptureDevice::Script::works);
    login = openFromMenu<LoginViewController>("login");
    ASSERT_TRUE(login);
    tap(login->btnQrLogin.lock());
    settle();
    ASSERT_TRUE(std::dynamic_pointer_cast<QRLoginViewController>(top()));
    AVFoundation::AVCaptureDevice::queueFrame(codeFrame(qrCode));
    settle(0.2);
    ASSERT_TRUE(waitFor([&] { return signedIn(); }, "the sign-in with the QR code"));
    settle();
    EXPECT_EQ(Security::Keychain::password("SAVED_QR_CODE"), qrCode) << "kept for the next start";
    EXPECT_EQ(inFiles(), std::vector<std::string>{}) << "signed in with the QR code";
    signOut();

    settle(5);
    printed.restore();
    for (const auto& secret : secrets) {
        EXPECT_EQ(printed.text().find(secret), std::string::npos) << secret << " printed";
        EXPECT_EQ(log.text().find(secret), std::string::npos) << secret << " in the log";
    }
    EXPECT_EQ(inFiles(), std::vector<std::string>{}) << "signed out";
    EXPECT_TRUE(std::filesystem::exists(data / "Library" / "Logs" / "app.log"));
    std::filesystem::remove_all(outputs);
}

}  // namespace
}  // namespace lvt::testing
