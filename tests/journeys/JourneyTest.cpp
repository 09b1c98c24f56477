/*
 * Runs one app instance per test against a local service stub and drives it by touches and typing.
 * SetUp starts the stub, empties the test's output folder, calls the beforeLaunch hook, then
 * launches the delegate that appDelegate supplies. The test body looks up text in a dump of the
 * current window, touches the point found and runs the main loop. TearDown closes the app before
 * it stops the stub.
 */
#include "JourneyTest.h"

#include <fstream>

#include "SampleAppDelegate.h"
#include "ScreenActions.h"
#include "ScreenDump.h"
#include "WindowPicture.h"
#include "app/AppScreens.h"
#include "foundation/RunLoop.h"
#include "shell/AppDelegate.h"
#include "support/StubbedApp.h"
#include "support/TestSupport.h"
#include "uikit/UIApplication.h"
#include "uikit/UITouchInjection.h"
#include "uikit/UIWindow.h"

namespace lvt::testing {

// Screens are installed during this call, not in the returned maker, so they are in place before
// SetUp makes the delegate.
DesktopApp::MakeDelegate JourneyTest::appDelegate() {
    AppScreens::install();
    return [] { return UIKit::make<AppDelegate>(); };
}

DesktopApp::MakeDelegate SampleJourneyTest::appDelegate() {
    return [] { return std::make_shared<SampleAppDelegate>(); };
}

void JourneyTest::SetUp() {
    // A fatal failure inside the helper ends only the helper; the macro makes SetUp stop too.
    ASSERT_NO_FATAL_FAILURE(startTheStub(stub));

    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    output_ = std::filesystem::current_path() / "journeys" /
              (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::remove_all(output_);
    std::filesystem::create_directories(output_);

    beforeLaunch();
    auto& app = UIKit::UIApplication::shared();
    app.setDelegate(appDelegate()());
    ASSERT_TRUE(app.simulateLaunch());
    app.simulateDidBecomeActive();
    settle();
}

void JourneyTest::TearDown() {
    DesktopApp::closeDown();
    // The test framework runs TearDown even after SetUp fails, so the stub may be null.
    if (stub)
        stub->stop();
}

UIKit::CGPoint JourneyTest::pointOf(const std::string& text) {
    ScreenDump dump(ScreenActions::window());
    auto view = dump.elementWithText(text);
    if (!view) {
        ADD_FAILURE() << "nothing to touch reads \"" << text << "\" on the screen:\n" << dump.text();
        // The failure is not fatal: tap still passes this point on to tapAt.
        return {-1, -1};
    }
    return UIKit::TouchInjector::centerInWindow(view);
}

void JourneyTest::tapAt(UIKit::CGPoint point) {
    EXPECT_TRUE(ScreenActions::tap(point))
        << "the touch at " << point.x << ", " << point.y << " reached nothing";
    Foundation::RunLoop::main().runUntilIdle();
}

void JourneyTest::type(const std::string& text, bool submit) {
    EXPECT_TRUE(ScreenActions::type(text)) << "nothing took the typing of \"" << text << "\"";
    if (submit) {
        EXPECT_TRUE(ScreenActions::submit());
    }
    Foundation::RunLoop::main().runUntilIdle();
}

void JourneyTest::settle(double seconds) {
    Foundation::RunLoop::main().advance(seconds);
}

bool JourneyTest::waitFor(const std::function<bool()>& condition, const std::string& what) {
    // A journey's conditions often move the app's clock a little at each look while replies and decoders
    // run in real time: on a loaded machine each look can take a good part of a second.
    return lvt::testing::waitFor(condition, what, 30.0);
}

bool JourneyTest::shows(const std::string& text) const {
    // Matches any part of the dump: "Quảng cáo" is also found in "Quảng cáo · 0:02".
    return ScreenDump(ScreenActions::window()).text().find(text) != std::string::npos;
}

void JourneyTest::step(const std::string& name) {
    ++steps_;
    char prefix[16];  // room for any int, which the optimiser's check asks for
    // The third step, "searched", becomes "03-searched"; from step 100 the number takes three
    // digits.
    std::snprintf(prefix, sizeof prefix, "%02d-", steps_);
    const auto base = output_ / (prefix + name);
    auto window = ScreenActions::window();
    ASSERT_TRUE(window) << "no window at step " << name;
    std::ofstream(base.string() + ".txt") << ScreenDump(window).text();
    auto picture = WindowPicture::paint(*window, 2);
    EXPECT_TRUE(WindowPicture::writePng(*picture, base.string() + ".png"));
}

}  // namespace lvt::testing
