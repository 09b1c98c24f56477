/*
 * Runs the base screen behaviour inside a launched app: mini player slot, headers, keyboard
 * handling, upgrade check, pop-ups, toasts and sign-in. BaseScreenTest's SetUp registers the back
 * header's builder, launches, and lets the app settle, so its tests begin with the main pager on
 * the navigation stack and the player already loaded. Tests then push a HostScreen or call the
 * main screen directly, and run the loop with settle() before reading state, because transitions,
 * keyboard moves and queued work finish on later turns. UpgradeRetryTest skips that fixture
 * because its server fault has to be in place before the launch.
 */
#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "hud/ToastManager.h"
#include "service/GlobalEntity.h"
#include "shell/LeftMenuViewController.h"
#include "shell/MainViewController.h"
#include "shell/SearchViewControllerBase.h"
#include "shell/SwipeNavigationController.h"
#include "shell/UIViewControllerExtension.h"
#include "support/AwaitTransfers.h"
#include "ui/DialogBoxHelper.h"
#include "ui/ProcessView.h"
#include "uikit/NSLayoutConstraint.h"
#include "uikit/UIButton.h"
#include "uikit/UINib.h"
#include "uikit/UIScrollView.h"
#include "uikit/UITextField.h"
#include "uikit/UITouchInjection.h"
#include "uikit/UIWindow.h"

namespace lvt::testing {
namespace {

using namespace UIKit;
using Foundation::LogCapture;

// A pushed screen hosting the mini player, with a text field 27 points above the bottom edge, inside a
// scroll view when asked.
struct HostScreen : BaseViewController {
    explicit HostScreen(bool withScroll)
        : BaseViewController(std::string("HostScreen")), withScroll(withScroll) {}
    std::string className() const override { return "HostScreen"; }
    bool withScroll;
    std::shared_ptr<UIView> slot;
    std::shared_ptr<UITextField> field;
    std::shared_ptr<UIScrollView> scroll;

    // Builds the view tree by hand for a 375 by 667 screen. The field's frame is the same in both
    // variants, so the two keyboard tests differ only in whether a scroll view surrounds it.
    void loadView() override {
        auto root = make<UIView>(CGRect{0, 0, 375, 667});
        field = make<UITextField>(CGRect{20, 600, 200, 40});
        if (withScroll) {
            scroll = make<UIScrollView>(CGRect{0, 0, 375, 617});
            // Content of 1200 points in a 617-point viewport leaves room to scroll, which the
            // keyboard test needs to see the offset grow.
            scroll->setContentSize({375, 1200});
            scroll->addSubview(field);
            root->addSubview(scroll);
        } else {
            root->addSubview(field);
        }
        // Takes the last 50 points of the root: 617 + 50 = 667. The scroll view ends where the
        // slot starts.
        slot = make<UIView>(CGRect{0, 617, 375, 50});
        auto height = slot->heightAnchor().constraint(50);
        // The height constraint is looked up by this identifier, as slotHeight() does, so a slot
        // without it has no height to read.
        height->setIdentifier(kMiniPlayerHeightConstraint);
        slot->addConstraint(height);
        root->addSubview(slot);
        setView(root);
    }
    // Offers this screen as a home for the mini player: the flag opts in and the slot is the view
    // the bar is expected to move into. Passing false to setupBackHeader keeps the search button
    // visible; true hides it.
    void viewDidLoad() override {
        BaseViewController::viewDidLoad();
        setupBackHeader(false);
        isHaveAutoSmallView = true;
        viewPlayMp3BottomParent = slot;
    }
};

class BaseScreenTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Stands in for the header's nib and must be registered before a screen asks for a back
        // header. The owner is the header being filled, so the builder makes the connections a nib
        // would: targets for home and search, and outlets for back and search. The back area gets
        // no recogniser here; the header receives it through btnBack.
        UINib::registerBuilder("BackHeaderView", [this](const std::shared_ptr<UIResponder>& owner) {
            auto header = std::dynamic_pointer_cast<BackHeaderView>(owner);
            auto content = make<UIView>(CGRect{0, 0, 375, 50});
            auto back = make<UIView>(CGRect{0, 0, 100, 50});
            auto home = make<UIView>(CGRect{100, 0, 100, 50});
            auto homeTap = std::make_shared<UITapGestureRecognizer>();
            homeTap->addTarget(header, &BackHeaderView::btnHomeTapGestureRecognizer);
            home->addGestureRecognizer(homeTap);
            auto search = make<UIButton>(CGRect{300, 0, 75, 50});
            search->addTarget(header, &BackHeaderView::btnSearchTouchInside, UIControlEventTouchUpInside);
            for (const auto& v : std::vector<std::shared_ptr<UIView>>{back, home, search})
                content->addSubview(v);
            header->btnBack = back;
            header->btnSearch = search;
            // Headers are built as their screens load, so back() on either list gives the area
            // belonging to the screen pushed last.
            backAreas.push_back(back);
            homeAreas.push_back(home);
            return UINib::Objects{content};
        });
        launch();
        settle();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use app
        // without checking it.
        ASSERT_TRUE(app);
    }

    // Pushes without animation and settles, so the returned screen has loaded and appeared, and
    // its header areas are the last ones recorded.
    std::shared_ptr<HostScreen> pushHost(bool withScroll = false) {
        auto screen = make<HostScreen>(withScroll);
        app->rootViewController->pushViewController(screen, false);
        settle();
        return screen;
    }

    std::shared_ptr<UIView> mainSlot() const { return app->mainViewController->miniPlayerSlot(); }
    // Reads the constraint's constant rather than the frame, so the result does not depend on
    // layout having run. The slot must carry the identified constraint, since the lookup is
    // dereferenced directly.
    static CGFloat slotHeight(const std::shared_ptr<UIView>& slot) {
        return slot->constraintWithIdentifier(BaseViewController::kMiniPlayerHeightConstraint)->constant();
    }

    std::vector<std::shared_ptr<UIView>> backAreas, homeAreas;
};

// Preloading means the player's view is loaded once and tied to the main screen through
// parenViewController, while nothing presents it: presentingViewController stays null even though
// the view itself is not hidden.
TEST_F(BaseScreenTest, TheFirstScreenPreloadsThePlayerInvisiblyAndChecksForUpgrades) {
    EXPECT_EQ(playersMade, 1);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->loads, 1);
    EXPECT_EQ(player->parenViewController, app->mainViewController);
    EXPECT_FALSE(player->presentingViewController());
    EXPECT_FALSE(player->view()->isHidden());
    EXPECT_EQ(favouritesMade, 1);

    // The reply arrives asynchronously, so the flag is awaited; the request log is then searched
    // to show that the server was really asked.
    ASSERT_TRUE(waitFor([] { return BaseViewController::isUpgradeChecked(); }, "the version check"));
    bool asked = false;
    for (const auto& request : stub->requests())
        asked = asked || request.path == "/api/upgrade.php";
    EXPECT_TRUE(asked);

    // Later screens make no second player or holder.
    pushHost();
    EXPECT_EQ(playersMade, 1);
    EXPECT_EQ(favouritesMade, 1);
}

// A single bar is moved between screens rather than copied. Before playback the slot is hidden
// with height 0, though the bar inside keeps its 50 points. After a play, pushing a host moves the
// bar and its callbacks to that host, and popping brings the bar back to the main slot.
TEST_F(BaseScreenTest, TheSlotStaysClosedUntilAPlayThenTheBarFollowsTheScreens) {
    auto slot = mainSlot();
    ASSERT_TRUE(slot && miniPlayer);
    EXPECT_TRUE(slot->isHidden());
    EXPECT_EQ(slotHeight(slot), 0);
    EXPECT_EQ(miniPlayer->frame().size.height, 50);

    BaseViewController::setPlaybackStarted(true);
    auto host = pushHost();
    EXPECT_EQ(miniPlayer->superview(), host->slot);
    EXPECT_FALSE(host->slot->isHidden());
    EXPECT_EQ(slotHeight(host->slot), 50);
    EXPECT_EQ(miniPlayer->onPlaybackAutoSmallProtocol.lock(),
              std::static_pointer_cast<OnPlaybackAutoSmallProtocol>(host));

    // Set before the pop so that the main screen sees it as it reappears: its slot then opens to
    // 70 points, where the host's had 50.
    app->isHaveBunnyEar = true;
    app->rootViewController->popViewController(false);
    settle();
    EXPECT_EQ(miniPlayer->superview(), slot);
    EXPECT_FALSE(slot->isHidden());
    EXPECT_EQ(slotHeight(slot), 70);
    EXPECT_GE(miniPlayer->updates, 2);
}

TEST_F(BaseScreenTest, TheMiniPlayersButtonsReachThePlayer) {
    auto main = app->mainViewController;
    main->previous();
    main->playPause();
    main->next();
    // Comparing the whole call log also rules out extra calls and a changed order.
    EXPECT_EQ(player->calls, (std::vector<std::string>{"playPrevious", "togglePlayPause", "playNext"}));
}

// The values are UIKit orientation masks: 2 is portrait (1 << 1), and 30 is 2 + 4 + 8 + 16, all
// four orientations. A plain UIViewController does not take the lock, so pushing one widens the
// mask and popping it narrows the mask again.
TEST_F(BaseScreenTest, VisibleScreensLockThePortrait) {
    EXPECT_EQ(app->orientationLock, 2u);
    app->rootViewController->pushViewController(make<UIViewController>(), false);
    settle();
    EXPECT_EQ(app->orientationLock, 30u);
    app->rootViewController->popViewController(false);
    settle();
    EXPECT_EQ(app->orientationLock, 2u);
}

TEST_F(BaseScreenTest, HomeHeaderOpensTheMenuAndTheSearch) {
    auto main = app->mainViewController;
    EXPECT_EQ(main->headerType, HeaderType::home_bar);
    EXPECT_EQ(main->navigationItem().titleView, main->homeNavBar);
    EXPECT_TRUE(main->navigationItem().hidesBackButton);

    auto drawer = app->sideDrawerController();
    TouchInjector::tap(main->homeNavBar->btnMenu.lock());
    settle();
    EXPECT_TRUE(drawer->isLeftViewVisible());
    // Closes the drawer without animation so that the search step starts from the plain main
    // screen.
    drawer->hideLeftView(false);

    TouchInjector::tap(main->homeNavBar->btnSearch.lock());
    settle();
    auto search =
        std::dynamic_pointer_cast<SearchViewControllerBase>(app->rootViewController->topViewController());
    ASSERT_TRUE(search);
    EXPECT_EQ(search->title(), "Tìm kiếm");
}

// Keeps two hosts above the main screen so that back and home can be told apart: back must stop at
// the first host, while home must drop both.
TEST_F(BaseScreenTest, BackHeaderPopsGoesHomeAndSearches) {
    auto first = pushHost();
    auto second = pushHost();
    EXPECT_EQ(second->headerType, HeaderType::back_bar);
    EXPECT_FALSE(second->backNavBar->btnSearch.lock()->isHidden());

    TouchInjector::tap(backAreas.back());
    settle();
    EXPECT_EQ(app->rootViewController->topViewController(), first);

    // Restores the two-host stack; with one host left, home and back would end on the same screen.
    second = pushHost();
    TouchInjector::tap(homeAreas.back());
    settle();
    EXPECT_EQ(app->rootViewController->topViewController(), app->mainViewController);

    first = pushHost();
    TouchInjector::tap(first->backNavBar->btnSearch.lock());
    settle();
    EXPECT_TRUE(
        std::dynamic_pointer_cast<SearchViewControllerBase>(app->rootViewController->topViewController()));

    // The header can be set up again on a screen that is already loaded, and the new argument
    // decides whether search shows.
    first->setupBackHeader(true);
    EXPECT_TRUE(first->backNavBar->btnSearch.lock()->isHidden());
}

// The scroll amount and the moved flag are checked straight after becomeFirstResponder, so they
// must be set during that call. The frame is read only after 0.3 seconds, once the move has
// finished.
TEST_F(BaseScreenTest, TheKeyboardMovesAFieldNearTheBottomIntoView) {
    auto host = pushHost();
    EXPECT_EQ(host->view()->frame().origin.y, 0);
    ASSERT_TRUE(host->field->becomeFirstResponder());
    // 260 points of keyboard on a 667-point screen: the field's top ends 10 points above it.
    EXPECT_DOUBLE_EQ(host->keyboardScrollAmount(), 260 - (667 - 600) + 10);
    EXPECT_TRUE(host->isViewMovedUp());
    settle(0.3);
    // The whole view shifts up by 260 - 67 + 10 = 203 points, which takes the field's top from 600
    // to 397; the keyboard starts at 407.
    EXPECT_DOUBLE_EQ(host->view()->frame().origin.y, -203);

    host->field->resignFirstResponder();
    settle(0.3);
    EXPECT_DOUBLE_EQ(host->view()->frame().origin.y, 0);
}

// With a scroll view present the screen's own frame must stay at 0. Room is made by the bottom
// insets, and the field is revealed by scrolling the content.
TEST_F(BaseScreenTest, TheKeyboardOverAScrollViewOnlyChangesItsInsets) {
    auto host = pushHost(true);
    ASSERT_TRUE(host->field->becomeFirstResponder());
    // The inset is the full keyboard height of 260, although the scroll view ends 50 points above
    // the screen's bottom edge.
    EXPECT_EQ(host->scroll->contentInset().bottom, 260);
    EXPECT_EQ(host->scroll->scrollIndicatorInsets().bottom, 260);
    settle(1);
    EXPECT_EQ(host->view()->frame().origin.y, 0);
    EXPECT_GT(host->scroll->contentOffset().y, 0);

    host->field->resignFirstResponder();
    settle(1);
    EXPECT_EQ(host->scroll->contentInset().bottom, 0);
    EXPECT_EQ(host->view()->frame().origin.y, 0);
}

// The notifications posted here carry no user info, so there is no keyboard height to work from. A
// show must not shift an already raised view a second time, and a hide must leave the scroll
// view's inset as it was.
TEST_F(BaseScreenTest, AKeyboardNotificationWithoutItsFrameMovesNothing) {
    auto host = pushHost();
    ASSERT_TRUE(host->field->becomeFirstResponder());
    settle(1);
    // Taken after the first move has settled, so a repeated shift would show up as a different
    // frame.
    CGRect moved = host->view()->frame();
    Foundation::NotificationCenter::defaultCenter().post(UIKeyboardWillShowNotification);
    settle(1);
    EXPECT_EQ(host->view()->frame(), moved);

    auto scrolled = pushHost(true);
    ASSERT_TRUE(scrolled->field->becomeFirstResponder());
    settle(1);
    Foundation::NotificationCenter::defaultCenter().post(UIKeyboardWillHideNotification);
    settle(1);
    EXPECT_EQ(scrolled->scroll->contentInset().bottom, 260);
}

// --- The upgrade check -----------------------------------------------------------------------------------

Tasks::Task<UpgradeInfo> answered(UpgradeInfo info) {
    // Returns a task that is already complete, which lets the tests hand handleUpgradeCheck a
    // chosen answer without a request.
    Tasks::TaskCompletionSource<UpgradeInfo> source;
    source.setResult(std::move(info));
    return source.task();
}

// Searches direct subviews only and returns the first match, or null when there is none. Callers
// therefore have to clear an old dialog before looking for a new one.
std::shared_ptr<DialogBoxHelper> findDialog(const std::shared_ptr<UIView>& view) {
    for (const auto& sub : view->subviews()) {
        if (auto dialog = std::dynamic_pointer_cast<DialogBoxHelper>(sub))
            return dialog;
    }
    return nullptr;
}

// An old version gives a dialog if the upgrade is forced or the user asked; being up to date gives
// a toast only if the user asked. A forced upgrade offers no cancel button.
TEST_F(BaseScreenTest, UpgradeAnswersShowTheirDialogOrToast) {
    struct Case {
        const char* name;
        bool isOld, forceUpgrade, isManual;
        const char* shows;  // "Ok" one button, "Huỷ" two, "toast", or nothing
    };
    const Case cases[] = {
        {"forced at launch", true, true, false, "Ok"},
        {"newer, not forced, at launch", true, false, false, nullptr},
        {"newer, from the menu", true, false, true, "Huỷ"},
        {"up to date, from the menu", false, false, true, "toast"},
        {"up to date at launch", false, false, false, nullptr},
    };
    auto main = app->mainViewController;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left on the shared main view, both dialog and HUD, so that
        // each row sees only its own result.
        if (auto old = findDialog(main->view()))
            old->removeFromSuperview();
        ProcessView(main->view()).hide();
        settle(1);
        UpgradeInfo info;
        info.isOld = c.isOld;
        info.forceUpgrade = c.forceUpgrade;
        info.version = "9.9";
        // Both trailing flags take isManual, so the rows cover checks where the two are equal.
        main->handleUpgradeCheck(answered(info), c.isManual, c.isManual);
        settle(0.5);
        auto dialog = findDialog(main->view());
        auto hud = ProcessView::sharedHud();
        // A std::string must not be built from a null pointer, so "nothing" becomes the empty
        // text.
        std::string shows = !c.shows ? "" : c.shows;
        if (shows == "Ok" || shows == "Huỷ") {
            ASSERT_TRUE(dialog);
            std::string text = dialog->dump();
            EXPECT_NE(text.find("đã cũ, bạn cần cập nhật lên phiên bản 9.9 mới hơn"), std::string::npos);
            // The search includes the quotation marks, so it matches a whole quoted label in the
            // dump and not the word inside a longer sentence.
            EXPECT_EQ(text.find("\"Huỷ\"") != std::string::npos, shows == "Huỷ");
        } else {
            EXPECT_FALSE(dialog);
        }
        // The shared HUD may be null when no toast has been shown, so it is tested before its dump
        // is read.
        bool toast = hud && hud->dump().find("phiên bản này đang là mới nhất") != std::string::npos;
        EXPECT_EQ(toast, shows == "toast");
        EXPECT_TRUE(BaseViewController::isUpgradeChecked());
    }
}

// A failed task stays silent even with both flags set, the case where an answer would be reported
// to the user. An answer whose app id is only white space must not replace the stored "1234".
TEST_F(BaseScreenTest, AFailedCheckShowsNothingAndKeepsTheAppId) {
    GlobalEntity::setAppId("1234");
    auto main = app->mainViewController;
    Tasks::TaskCompletionSource<UpgradeInfo> failed;
    failed.setError({"NSURLErrorDomain", -1009, "offline"});
    main->handleUpgradeCheck(failed.task(), true, true);
    UpgradeInfo blankId;
    blankId.forceUpgrade = false;
    blankId.appId = " \n ";
    main->handleUpgradeCheck(answered(blankId), false, false);
    settle(0.5);
    EXPECT_FALSE(findDialog(main->view()));
    EXPECT_EQ(GlobalEntity::appId(), "1234");
}

TEST_F(BaseScreenTest, UpgradeDialogsOpenOnlyWebLinksAndOpenableStoreLinks) {
    auto main = app->mainViewController;
    // Presses OK on the open dialog by calling its handler. The assertion returns from this lambda
    // only, so the caller's checks still run if no dialog is found. The final settle gives the
    // dialog time to close before the next one is looked up.
    auto confirm = [&] {
        settle(0.5);
        auto dialog = findDialog(main->view());
        ASSERT_TRUE(dialog);
        UIButton ok;
        dialog->btnOKTouchUpInside(ok);
        settle(1);
    };
    auto& application = UIApplication::shared();

    // openedURLs gathers links over the whole test, so it has to stay empty until the https link
    // is confirmed.
    for (const char* link : {"javascript:alert(1)", "file:///etc/passwd", "not a link"}) {
        SCOPED_TRACE(link);
        main->showUpgradeUrlDialog(link, "9.9", true);
        confirm();
        EXPECT_TRUE(application.openedURLs().empty());
    }
    main->showUpgradeUrlDialog("https://lyravontel.vn/tai-app", "9.9", true);
    confirm();
    EXPECT_EQ(application.openedURLs(), std::vector<std::string>{"https://lyravontel.vn/tai-app"});

    // An id with slashes shows the escaping: each one becomes %2F, so "12/../34" stays a single
    // path segment in the store link.
    GlobalEntity::setAppId("12/../34");
    main->showUpgradeStoreDialog("9.9", false);
    confirm();
    EXPECT_EQ(application.openedURLs().size(), 1u);  // the store cannot be opened here
    // The same dialog now opens its link, which shows that the earlier refusal depended on the
    // scheme being openable.
    application.setCanOpenURLScheme("itms-apps", true);
    main->showUpgradeStoreDialog("9.9", false);
    confirm();
    ASSERT_EQ(application.openedURLs().size(), 2u);
    EXPECT_EQ(application.openedURLs().back(), "itms-apps://itunes.apple.com/app/id12%2F..%2F34");
}

// A loading screen normally prepares the shared player, but doing so while it is presented would
// disturb what the user sees. The side drawer controller is the presenter, although the call is
// made on the main screen.
TEST_F(BaseScreenTest, APresentedPlayerSurvivesANewScreensLoad) {
    auto main = app->mainViewController;
    main->presentPlayer();
    settle(1);
    ASSERT_EQ(player->presentingViewController(), app->sideDrawerController());
    EXPECT_TRUE(player->isShowPlayerMp3);

    // Starts capturing after the presentation, so the message found below comes from the new
    // screen's load.
    LogCapture log;
    auto host = make<HostScreen>(false);
    // Loading the view is enough to reach the preload step; the screen is never pushed.
    host->loadViewIfNeeded();
    settle(1);
    EXPECT_TRUE(player->presentingViewController());
    EXPECT_FALSE(player->view()->isHidden());
    EXPECT_TRUE(log.contains("The player is on screen; it is not preloaded again"));
}

TEST_F(BaseScreenTest, TheMainPagerMarksTheHomeRowWhenItAppears) {
    // The launch's category reply rebuilds the menu: let it arrive before the test sets its own rows.
    awaitTransfers();
    auto row = [](const char* key, bool active) {
        return std::make_shared<SubMenuEntity>("", key, "", active);
    };
    // Starts with the wrong row marked, so the test can see both the home row gaining the mark and
    // the other losing it.
    app->leftViewController->menuList = {std::make_shared<ParentMenuEntity>(
        "Nhạc Online", "Nhạc Online",
        std::vector<std::shared_ptr<SubMenuEntity>>{row("home", false), row("bxh", true)})};
    // Covering the main pager and uncovering it makes it appear again, which is when the rows are
    // updated.
    app->rootViewController->pushViewController(make<UIViewController>(), false);
    app->rootViewController->popViewController(false);
    settle();
    const auto& rows = app->leftViewController->menuList[0]->menuSubList;
    EXPECT_TRUE(rows[0]->isActive);
    EXPECT_FALSE(rows[1]->isActive);
}

TEST_F(BaseScreenTest, TheNoConnectionViewFillsTheGivenView) {
    auto main = app->mainViewController;
    auto host = main->pagerHost();
    // The builder returns a bare view, so the white background checked below has to come from
    // showCheckConnectView.
    UINib::registerBuilder("CheckConnectView", [](const std::shared_ptr<UIResponder>&) {
        return UINib::Objects{make<UIView>()};
    });
    main->showCheckConnectView(host);
    auto first = main->checkConnectView;
    // A second call builds another view and moves checkConnectView to it, without taking the first
    // out of the host.
    main->showCheckConnectView(host);
    ASSERT_TRUE(first && main->checkConnectView && first != main->checkConnectView);
    EXPECT_EQ(first->superview(), host);  // the earlier one stays
    EXPECT_EQ(main->checkConnectView->superview(), host);
    EXPECT_EQ(main->checkConnectView->backgroundColor(), UIColor::white());
}

// The push is only queued by the call: the stack still holds one controller on return and gains
// the sign-in screen once the loop runs.
TEST_F(BaseScreenTest, SignInIsPushedOnTheNextTurn) {
    app->mainViewController->pushLoginOnMainQueue();
    EXPECT_EQ(app->rootViewController->viewControllers().size(), 1u);
    settle();
    EXPECT_EQ(app->rootViewController->viewControllers().size(), 2u);
    EXPECT_EQ(app->rootViewController->topViewController()->title(), "Đăng nhập");
}

}  // namespace
}  // namespace lvt::testing

namespace lvt::testing {
namespace {

TEST_F(BaseScreenTest, PopUpsSitOnTheBottomEdgeAboveTheHomeIndicator) {
    struct Case {
        std::shared_ptr<Presenter> (*make)();
        CGFloat height;
    };
    // The factories take no arguments, so the safe area reaches them through the current screen.
    BaseViewController::currentBaseViewController()->bottomSafeHeight = 34;
    for (const Case& c : {Case{&BaseViewController::presenterPopupDetail, 250},
                          Case{&BaseViewController::presenterPopupDowload, 358}}) {
        SCOPED_TRACE(c.height);
        auto presenter = c.make();
        // The height grows by the safe area and the origin is measured up from 667. For the detail
        // pop-up that is 250 + 34 = 284 at y = 383; for the other, 358 + 34 = 392 at y = 275.
        EXPECT_EQ(
            presenter->presentationType,
            PresentationType::custom(ModalSize::full(), ModalSize::custom(static_cast<float>(c.height + 34)),
                                     ModalCenterPosition::customOrigin({0, 667 - (c.height + 34)})));
        EXPECT_EQ(presenter->backgroundOpacity, 0.5f);
        EXPECT_FALSE(presenter->dismissOnSwipe);
    }
    // The hidden player's presenter covers the full 667 points from the top, with no dimming
    // behind it.
    auto hidden = app->mainViewController->presenterPlayerMp3Hidden;
    EXPECT_EQ(hidden->backgroundOpacity, 0);
    EXPECT_EQ(hidden->presentationType, PresentationType::custom(ModalSize::full(), ModalSize::custom(667),
                                                                 ModalCenterPosition::customOrigin({0, 0})));
}

}  // namespace
}  // namespace lvt::testing

namespace lvt::testing {
namespace {

class UpgradeRetryTest : public ShellTest {};

// A malformed reply still counts as a request but is not handled, so the checked flag stays false
// and the next screen to load asks again. A handled reply sets the flag and ends the asking.
TEST_F(UpgradeRetryTest, EachScreenThatLoadsAsksAgainUntilAReplyIsHandled) {
    stub->setFault("GET", "/api/upgrade.php*", stub::Fault::malformed());
    auto upgradeRequests = [this] {
        std::size_t count = 0;
        for (const auto& request : stub->requests())
            count += request.path == "/api/upgrade.php" ? 1 : 0;
        return count;
    };
    launch();
    // The main pager's and the preloaded player's.
    ASSERT_TRUE(pollFor([&] { return upgradeRequests() >= 2; }, "the first version checks"));
    EXPECT_FALSE(BaseViewController::isUpgradeChecked());  // failed, or not answered yet

    stub->clearFaults();
    app->rootViewController->pushViewController(make<BaseViewController>(), false);
    ASSERT_TRUE(
        waitFor([] { return BaseViewController::isUpgradeChecked(); }, "the next screen's version check"));
    // Two failed requests from the launch plus one from the screen just pushed.
    EXPECT_EQ(upgradeRequests(), 3u);

    // Once handled, later screens ask no more.
    app->rootViewController->pushViewController(make<BaseViewController>(), false);
    // Gives an unwanted fourth request time to go out before the count is read again.
    settle();
    EXPECT_EQ(upgradeRequests(), 3u);
}

}  // namespace
}  // namespace lvt::testing

namespace lvt::testing {
namespace {

TEST_F(BaseScreenTest, ToastsGoOnTheNavigationView) {
    // The main pager's first load ends by hiding its loading indicator: let it end first, so that it
    // cannot take away the indicator this test shows.
    for (int i = 0; i < 3; ++i) {
        // The condition is never true, so this runs the loop for the full 0.2 seconds. Repeating
        // it lets work queued by one round finish in a later one.
        Foundation::RunLoop::main().runUntil([] { return false; }, 0.2);
        settle(1);
    }
    auto main = app->mainViewController;
    auto host = app->rootViewController->view();
    auto& toasts = HUD::ToastManager::shared();
    UIViewControllerExtension::showLoadingToast(*main);
    auto first = toasts.toastActivity(host);
    ASSERT_TRUE(first);
    // Showing the indicator again replaces the current one, so the host ends up with a different
    // view.
    UIViewControllerExtension::showLoadingToast(*main);
    EXPECT_TRUE(toasts.toastActivity(host));
    EXPECT_NE(toasts.toastActivity(host), first);

    // The first toast becomes active and the second waits behind it. Both last 3 seconds, so after
    // half a second only an explicit clearing explains their absence: the no-internet toast drops
    // the active and the queued ones before showing itself.
    HUD::makeToast(host, "trước", 3);
    HUD::makeToast(host, "xếp hàng", 3);
    UIViewControllerExtension::showNoInternetToast(*main);
    settle(0.5);
    auto shown = toasts.activeToasts(host);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0]->dump().find("Kiểm tra kết nối internet"), std::string::npos);
    EXPECT_TRUE(toasts.queuedToasts(host).empty());
    EXPECT_TRUE(toasts.toastActivity(host));  // the indicator stays

    // A screen outside any navigation shows nothing.
    auto loose = make<BaseViewController>();
    UIViewControllerExtension::showNoInternetToast(*loose);
    UIViewControllerExtension::showLoadingToast(*loose);
    EXPECT_FALSE(toasts.toastActivity(loose->view()));
}

}  // namespace
}  // namespace lvt::testing
