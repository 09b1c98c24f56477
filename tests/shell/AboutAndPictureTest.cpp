/*
 * Checks how a picture address is loaded into an image view and how the about page opens, fails
 * and treats tapped links. The picture tests call the loader on a bare view, with the stub serving
 * good, wrong and held replies; the about tests launch the menu, tap its row and work with the
 * controller that ends up on top. Where nothing should happen there is no event to wait for, so
 * these tests let time pass before they look. The stub's request log is cleared before a step
 * whose requests are to be counted or read.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "MenuFixture.h"
#include "service/model/AppVersion.h"
#include "shell/IntroduceViewController.h"
#include "shell/SwipeNavigationController.h"
#include "shell/UIImageViewExtension.h"
#include "uikit/UIApplication.h"
#include "uikit/UIImageView.h"
#include "uikit/UINavigationController.h"

namespace lvt::testing {
namespace {

using namespace UIKit;

// Reads a real PNG from the source tree. LVT_SOURCE_DIR must be set, because a string cannot be
// built from a null pointer. A file that cannot be opened gives an empty string, which the first
// picture test asserts against.
std::string pngBytes() {
    std::ifstream in(std::string(std::getenv("LVT_SOURCE_DIR")) + "/resources/images/ic_menu_bxh@2x.png",
                     std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class PictureTest : public MenuTest {};

TEST_F(PictureTest, OnlyAGoodImageReplyIsShownAndFadedIn) {
    const std::string png = pngBytes();
    ASSERT_FALSE(png.empty());
    stub->addRoute(stub::Route::withBody("GET", "/pic/ok.png", png, 200, "image/png"));
    // A proper PNG under a 404, so the status alone has to turn it down. The next route is the
    // reverse: status and content type are right, but the bytes are no picture.
    stub->addRoute(stub::Route::withBody("GET", "/pic/missing.png", png, 404, "image/png"));
    stub->addRoute(stub::Route::withBody("GET", "/pic/text.png", "not a picture", 200, "image/png"));
    struct Case {
        const char* name;
        std::string address;
        bool shown;
    };
    const Case cases[] = {
        {"image", stub->baseUrl() + "pic/ok.png", true},
        {"404 with an image body", stub->baseUrl() + "pic/missing.png", false},
        {"not an image", stub->baseUrl() + "pic/text.png", false},
        {"file address", "file:///etc/passwd", false},
        {"other scheme", "ftp://127.0.0.1/pic/ok.png", false},
        {"unparsable", "http://[::1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = make<UIImageView>(CGRect{0, 0, 40, 40});
        // An alpha that is neither 0 nor 1 tells the outcomes apart: a shown picture must bring it
        // to 1, and a rejected one must leave it at 0.2.
        view->setAlpha(0.2);
        stub->clearRequests();
        UIImageViewExtension::loadImage(view, c.address);
        if (c.shown) {
            waitFor([&view] { return view->image() != nullptr; }, "the picture");
            // The picture is set before the fade has ended, so the alpha is read after a pause.
            settle(0.3);
            EXPECT_EQ(view->alpha(), 1);
        } else {
            // Addresses outside the stub pass at once, since no request of theirs can show up
            // there. For the 404 and the text reply it waits until the stub has logged the
            // request, so that the checks below do not run before anything was asked.
            pollFor(
                [this, &c] { return c.address.rfind(stub->baseUrl(), 0) != 0 || stub->requestCount() > 0; },
                "the request");
            // A rejected reply gives no sign; the extra polls and the pause give it time to land
            // wrongly before the view is checked.
            for (int i = 0; i < 5; ++i)
                pollFor([] { return true; }, "");
            settle(1);
            EXPECT_FALSE(view->image());
            EXPECT_EQ(view->alpha(), 0.2);
        }
    }
}

// A view given another address shows no picture until that one comes: a blank or unusable address
// leaves it without one, and the reply for an earlier address never lands (the menu's user picture after
// a user with a picture signed out).
TEST_F(PictureTest, TheLatestAddressDecidesAndAnUnusableOneShowsNoPicture) {
    const std::string png = pngBytes();
    stub->addRoute(stub::Route::withBody("GET", "/pic/ok.png", png, 200, "image/png"));
    stub->addRoute(stub::Route::withBody("GET", "/pic/late.png", png, 200, "image/png"));
    stub->setFault("GET", "/pic/late.png", stub::Fault::delay(60).only(1));
    auto view = make<UIImageView>(CGRect{0, 0, 40, 40});
    for (const std::string unusable : {"", "   ", "ftp://127.0.0.1/pic/ok.png"}) {
        SCOPED_TRACE("\"" + unusable + "\"");
        // Each round first shows a good picture, so that the unusable address has something to
        // remove. The check after it does not wait: the old picture must be gone as soon as
        // `loadImage` returns.
        UIImageViewExtension::loadImage(view, stub->baseUrl() + "pic/ok.png");
        waitFor([&view] { return view->image() != nullptr; }, "the picture");
        UIImageViewExtension::loadImage(view, unusable);
        EXPECT_FALSE(view->image());
    }
    stub->clearRequests();
    UIImageViewExtension::loadImage(view, stub->baseUrl() + "pic/late.png");
    // The request must have reached the stub before the empty address replaces it; otherwise no
    // earlier reply would be on its way to test. Releasing it afterwards makes the old reply
    // arrive last.
    pollFor([this] { return stub->requestCount() > 0; }, "the held request");
    UIImageViewExtension::loadImage(view, "");
    stub->releaseHeldReplies();
    for (int i = 0; i < 5; ++i)
        pollFor([] { return true; }, "");
    settle(1);
    EXPECT_FALSE(view->image()) << "the held picture landed";
}

class AboutTest : public MenuTest {
  protected:
    // Clearing the log after the launch leaves out the requests the menu made while starting. The
    // cast gives null if another screen is on top, so callers assert the result first.
    std::shared_ptr<IntroduceViewController> openAbout() {
        launchMenu();
        stub->clearRequests();
        tapRow("introduce");
        return std::dynamic_pointer_cast<IntroduceViewController>(
            app->rootViewController->topViewController());
    }
};

TEST_F(AboutTest, ThePageOfTheInstalledVersionLoadsAndTheLoadingGoes) {
    auto about = openAbout();
    ASSERT_TRUE(about);
    auto web = about->pageView();
    waitFor([&web] { return web->pageSource().has_value(); }, "the about page");
    settle(1);
    // Without this flag the test would pass when the page was never requested, as the loop would
    // then compare nothing.
    bool asked = false;
    for (const auto& request : stub->requests()) {
        if (request.path == "/app/gioithieu.php") {
            asked = true;
            EXPECT_EQ(request.queryValue("v"), AppVersion::appVersionText());
        }
    }
    EXPECT_TRUE(asked);
    EXPECT_EQ(about->menuValue, "introduce");
    EXPECT_TRUE(rowOf("introduce")->isActive);
    EXPECT_EQ(hudText(), "");
}

TEST_F(AboutTest, AFailedPageShowsTheMessageBlockingTouchesThenLeaves) {
    // Set before the screen opens, since opening it is what starts the page load.
    stub->setFault("GET", "/app/gioithieu.php*", stub::Fault::drop());
    auto about = openAbout();
    ASSERT_TRUE(about);
    waitFor([this] { return hudText().find(IntroduceViewController::kLoadFailedText) != std::string::npos; },
            "the failure message");
    // The screen stays while the message shows. After the pause a single controller is left on the
    // stack, so the about screen has gone by itself.
    EXPECT_EQ(app->rootViewController->topViewController(), about);
    settle(5);
    EXPECT_EQ(app->rootViewController->viewControllers().size(), 1u);
}

TEST_F(AboutTest, TappedWebLinksOpenOutsideAndOtherLinksDoNothing) {
    auto about = openAbout();
    ASSERT_TRUE(about);
    auto web = about->pageView();
    waitFor([&web] { return web->pageSource().has_value(); }, "the about page");
    auto& application = UIApplication::shared();
    // All three clicks return false, so the return value does not tell them apart; the list of
    // opened addresses does. Comparing the whole list also shows that the javascript and file
    // links were not passed on.
    EXPECT_FALSE(web->simulateLinkClick(Foundation::URL::fromString("https://lyravontel.vn/gioi-thieu")));
    EXPECT_FALSE(web->simulateLinkClick(Foundation::URL::fromString("javascript:alert(1)")));
    EXPECT_FALSE(web->simulateLinkClick(Foundation::URL::fromString("file:///etc/passwd")));
    EXPECT_EQ(application.openedURLs(), std::vector<std::string>{"https://lyravontel.vn/gioi-thieu"});
}

}  // namespace
}  // namespace lvt::testing
