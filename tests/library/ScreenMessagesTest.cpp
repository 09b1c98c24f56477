// The messages a screen or sheet shows about itself, crossed with the ways it closes before their time
// is up: each goes at once with what showed it, drawn over nothing it no longer belongs to.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "account/LoginViewController.h"
#include "account/SongLikeService.h"
#include "browse/DetailPlaylistViewController.h"
#include "database/OfflineSongService.h"
#include "library/ParentPlaylistTabViewController.h"
#include "library/PopupRemoveMultipleSongViewController.h"
#include "library/SongInDeviceViewController.h"
#include "service/GlobalEntity.h"
#include "shell/MenuFixture.h"
#include "shell/SwipeNavigationController.h"
#include "support/FindView.h"
#include "ui/BackHeaderView.h"
#include "uikit/UITouchInjection.h"
#include "uikit/UIWindow.h"

namespace lvt {
namespace {

using namespace UIKit;
using Chooser = PopupRemoveMultipleSongViewController;

// Each open* helper returns the controller whose view carries the message. The test keeps that
// pointer through the closing, so it can still ask afterwards whether the view has left the
// window.
class ScreenMessagesTest : public testing::MenuTest {
  protected:
    // The factories are set before launchMenu() runs in the test body, so they are in place when a
    // menu row is tapped.
    void SetUp() override {
        MenuTest::SetUp();
        auto& factory = ShellFactory::shared();
        factory.songInDeviceViewController = [] { return make<SongInDeviceViewController>(); };
        factory.songLikeService = [] { return SongLikeService::shared(); };
        factory.loginViewController = [] { return make<LoginViewController>(); };
    }

    // Timed work left by the last round gets five seconds to run out while the app is still
    // standing, before the base class tears it down.
    void TearDown() override {
        settle(5);
        MenuTest::TearDown();
    }

    // The whole window is searched rather than one label, so a message left behind is found
    // whichever view ended up holding it.
    bool windowReads(const std::string& text) const {
        return app->window->dump().find(text) != std::string::npos;
    }

    // Read afresh at every call, since pushes and pops change which screen is on top.
    std::shared_ptr<UIViewController> top() const { return app->rootViewController->topViewController(); }

    // "Chỉnh sửa" of "Nhạc trong máy": the chooser of the downloads.
    std::shared_ptr<UIViewController> openDownloadsChooser() {
        // Stored before the row is tapped, so the page finds a download when it loads. The test
        // opens this chooser once per closing, so the same song is inserted twice in one run.
        SongEntity song;
        song.musicTitle = "Lạc Trôi";
        song.musicId = "lac-troi";
        song.catId = "2";
        song.isOnline = false;
        OfflineSongService::shared()->insert(song);
        tapRow("music_device");
        settle();
        auto screen = std::dynamic_pointer_cast<SongInDeviceViewController>(top());
        // ASSERT_ macros need a function returning void, so the failure is recorded here and null
        // is returned; the caller's ASSERT_TRUE(shown) then ends the test.
        EXPECT_TRUE(screen);
        if (!screen)
            return nullptr;
        // The pager presents the chooser, not the screen, so the result is read from the pager's
        // presentedViewController().
        auto pager = screen->parentPlaylistTabViewController;
        UIKit::TouchInjector::tap(testing::findView<UIButton>(pager->viewbtnUpdate.lock()));
        settle();
        return pager->presentedViewController();
    }

    // The chooser that adds downloaded songs to an offline playlist, over the screen on top.
    std::shared_ptr<UIViewController> openPlaylistChooser() {
        auto chooser = make<Chooser>();
        // The page kind and the playlist are given before the chooser is presented, so they are
        // there when it comes up.
        chooser->songPageDevice = SongPageDevice::playlist;
        chooser->playlistE = std::make_shared<PlaylistEntity>();
        chooser->playlistE->id = "1";
        top()->present(chooser, true);
        settle();
        return chooser;
    }

    std::shared_ptr<UIViewController> openSignIn() {
        tapRow("login");
        settle();
        return top();
    }

    // An online playlist pushed while signed out.
    std::shared_ptr<UIViewController> openOnlinePlaylist() {
        auto playlist = std::make_shared<PlaylistEntity>();
        playlist->playlistId = 77;
        playlist->isPlaylistOnline = true;
        auto detail = make<DetailPlaylistViewController>(playlist, PlaylistType::online);
        // Pushed rather than presented: it has a navigation controller but no presenting one,
        // which is what makes `escape` pop it.
        app->rootViewController->pushViewController(detail, true);
        settle();
        return detail;
    }
};

TEST_F(ScreenMessagesTest, AMessageGoesAtOnceWithTheScreenOrSheetThatShowedIt) {
    struct Closing {
        const char* name;
        std::function<void(const std::shared_ptr<UIViewController>&)> close;
    };
    // As the terminal's `back` and the window's Escape do: the sheet on top dismissed, else the screen
    // on top popped.
    const Closing escape{"Escape", [](const std::shared_ptr<UIViewController>& shown) {
                             // The two choosers are presented and take the first branch; the
                             // sign-in screen and the online playlist are pushed and take the
                             // second.
                             if (shown->presentingViewController())
                                 shown->dismiss(true);
                             else if (auto navigation = shown->navigationController())
                                 navigation->popViewController(true);
                         }};
    const Closing chooserBack{
        "its \"Quay lại\"", [](const std::shared_ptr<UIViewController>& shown) {
            UIKit::TouchInjector::tap(std::dynamic_pointer_cast<Chooser>(shown)->btnBack.lock());
        }};
    const Closing headerBack{"the header's back", [](const std::shared_ptr<UIViewController>& shown) {
                                 auto screen = std::dynamic_pointer_cast<BaseViewController>(shown);
                                 UIKit::TouchInjector::tap(screen->backNavBar->btnBack.lock());
                             }};
    struct Case {
        const char* name;
        std::function<std::shared_ptr<UIViewController>()> open;
        // Shows the message; nothing when it shows as the screen opens.
        std::function<void(const std::shared_ptr<UIViewController>&)> show;
        std::string message;
        std::vector<Closing> closings;
    };
    const auto tapDelete = [](const std::shared_ptr<UIViewController>& shown) {
        UIKit::TouchInjector::tap(std::dynamic_pointer_cast<Chooser>(shown)->btnDelete.lock());
    };
    const auto tapAdd = [](const std::shared_ptr<UIViewController>& shown) {
        UIKit::TouchInjector::tap(std::dynamic_pointer_cast<Chooser>(shown)->btnAddPlaylist.lock());
    };
    const auto tapSignIn = [](const std::shared_ptr<UIViewController>& shown) {
        UIKit::TouchInjector::tap(std::dynamic_pointer_cast<LoginViewController>(shown)->btnLogin.lock());
    };
    // Each case names its own way out first and Escape second. Four cases with two closings make
    // eight rounds, each with its own trace.
    const Case cases[] = {
        {"the downloads' chooser, \"Xóa\" with nothing chosen",
         [this] { return openDownloadsChooser(); },
         tapDelete,
         Chooser::kNothingToDelete,
         {chooserBack, escape}},
        {"the playlist's chooser, \"Thêm vào playlist\" with nothing chosen",
         [this] { return openPlaylistChooser(); },
         tapAdd,
         Chooser::kNothingToAdd,
         {chooserBack, escape}},
        {"the sign-in screen with no user name",
         [this] { return openSignIn(); },
         tapSignIn,
         "Vui lòng nhập tên đăng nhập",
         {headerBack, escape}},
        {"an online playlist opened signed out",
         [this] { return openOnlinePlaylist(); },
         nullptr,
         DetailPlaylistViewController::kNotSignedIn,
         {headerBack, escape}},
    };
    // Launched once for the eight rounds, so each round starts from what the one before left
    // behind; a screen that failed to close would sit under the next.
    launchMenu();
    for (const auto& c : cases) {
        for (const auto& closing : c.closings) {
            SCOPED_TRACE(std::string(c.name) + ", closed by " + closing.name);
            // Opened again for every closing, because the closing before has taken the screen
            // away.
            auto shown = c.open();
            ASSERT_TRUE(shown);
            if (c.show)
                c.show(shown);
            settle(0.2);
            // Without this check the later ones could pass for a message that never showed. It is
            // an ASSERT because the rest of the round means nothing then.
            ASSERT_TRUE(windowReads(c.message)) << "the message shows";
            closing.close(shown);
            // Time for the closing animation to finish. A long wait here would prove little, as
            // the message could have run out by itself.
            settle(0.6);
            EXPECT_FALSE(shown->view()->window()) << "closed";
            EXPECT_FALSE(windowReads(c.message)) << app->window->dump();
            settle(3);  // nothing of it comes back, and the next case starts afresh
            EXPECT_FALSE(windowReads(c.message));
        }
    }
}

}  // namespace
}  // namespace lvt
