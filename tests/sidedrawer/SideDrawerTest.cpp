/*
 * Puts a drawer controller with a root and a menu into a 320 by 480 window, then opens and closes
 * it by call, pan and tap. Three things are watched: the drawer's state, how far the root has
 * slid, and the order of the delegate calls. Animations move when a test advances the main run
 * loop, so the checks made before an advance see the state in between. The later tests add scroll
 * views to the root and settle which drags belong to them and which to the drawer.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/RunLoop.h"
#include "sidedrawer/SideDrawerController.h"
#include "uikit/UIScrollView.h"
#include "uikit/UITouchInjection.h"
#include "uikit/UIWindow.h"

using namespace SideDrawer;
using Foundation::RunLoop;
using State = SideDrawerController::LeftViewState;
using UIKit::CGPoint;
using UIKit::make;

namespace {

struct Menu : UIKit::UIViewController {
    int loads = 0;
    void viewDidLoad() override { ++loads; }
};

// Keeps the callbacks in the order they arrive, so a test can compare the whole sequence and
// notice a missing or repeated one.
struct Recorder : SideDrawerDelegate {
    std::vector<std::string> calls;
    void willShowLeftView(SideDrawerController&, UIKit::UIView&) override { calls.push_back("willShow"); }
    void didShowLeftView(SideDrawerController&, UIKit::UIView&) override { calls.push_back("didShow"); }
    void didHideLeftView(SideDrawerController&, UIKit::UIView&) override { calls.push_back("didHide"); }
};

class DrawerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = make<UIKit::UIViewController>();
        menu = make<Menu>();
        drawer = make<SideDrawerController>(root, menu);
        drawer->setLeftViewWidth(250);
        recorder = std::make_shared<Recorder>();
        drawer->setDelegate(recorder);
        window = make<UIKit::UIWindow>(UIKit::CGRect{0, 0, 320, 480});
        window->setRootViewController(drawer);
        // The run loop is left alone here, so a test starts before the first layout pass and runs
        // the loop itself if it needs the views in place.
        window->makeKeyAndVisible();
    }
    // The root slides aside to uncover the menu, so this is 0 when the drawer is shut and 250, the
    // menu's width, when it is open.
    double rootX() const { return root->view()->frame().origin.x; }
    using Calls = std::vector<std::string>;

    std::shared_ptr<UIKit::UIViewController> root;
    std::shared_ptr<Menu> menu;
    std::shared_ptr<SideDrawerController> drawer;
    std::shared_ptr<Recorder> recorder;
    std::shared_ptr<UIKit::UIWindow> window;
};

}  // namespace

TEST_F(DrawerTest, TheMenuLoadsAtTheFirstLayoutPass) {
    EXPECT_EQ(menu->loads, 0);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(menu->loads, 1);
    EXPECT_TRUE(drawer->leftView()->isHidden());
    // The lookup works from both the menu and the root, and gives null for a controller that
    // belongs to no drawer.
    EXPECT_EQ(sideMenuController(*menu), drawer);
    EXPECT_EQ(sideMenuController(*root), drawer);
    EXPECT_EQ(sideMenuController(*make<UIKit::UIViewController>()), nullptr);
}

TEST_F(DrawerTest, OpensAndClosesByCallWithAndWithoutAnimation) {
    // The state and the willShow call change inside showLeftView itself; didShow follows once the
    // loop has run the animation to its end.
    drawer->showLeftView(true);
    EXPECT_EQ(drawer->leftViewState(), State::showing);
    EXPECT_EQ(recorder->calls, Calls{"willShow"});
    drawer->showLeftView(true);  // already on its way: nothing
    RunLoop::main().advance(0.3);
    EXPECT_EQ(drawer->leftViewState(), State::shown);
    EXPECT_EQ(rootX(), 250);
    // The menu was not loaded before the drawer was opened, so a count of one shows that opening
    // and layout together load it once.
    EXPECT_EQ(menu->loads, 1);
    drawer->toggleLeftView(false);
    EXPECT_EQ(drawer->leftViewState(), State::hidden);
    EXPECT_EQ(rootX(), 0);
    // The outer parentheses keep the commas between the braces from being taken as separate macro
    // arguments.
    EXPECT_EQ(recorder->calls, (Calls{"willShow", "didShow", "didHide"}));
    drawer->hideLeftView(true);  // hidden already
    EXPECT_EQ(recorder->calls.size(), 3u);

    drawer->isLeftViewEnabled = false;
    drawer->toggleLeftView(true);
    EXPECT_EQ(drawer->leftViewState(), State::hidden) << "a disabled drawer stays shut";
}

TEST_F(DrawerTest, APanOpensAndAPanOrATapOnTheRootCloses) {
    RunLoop::main().runUntilIdle();
    // The drag covers 200 of the drawer's 250 points. Lifting the finger leaves the rest to an
    // animation, so the state is still showing until the loop advances.
    UIKit::TouchInjector::pan(CGPoint{40, 240}, {{60, 0}, {140, 0}, {200, 0}});
    EXPECT_EQ(drawer->leftViewState(), State::showing);
    RunLoop::main().advance(0.3);
    EXPECT_EQ(drawer->leftViewState(), State::shown);
    EXPECT_EQ(rootX(), 250);

    // With the root moved to x = 250, the strip from 250 to 320 is what remains of it on screen.
    // This drag at 280 and the tap at 300 below both start there.
    UIKit::TouchInjector::pan(CGPoint{280, 240}, {{-40, 0}, {-120, 0}, {-200, 0}});
    RunLoop::main().advance(0.3);
    EXPECT_EQ(drawer->leftViewState(), State::hidden);
    EXPECT_EQ(recorder->calls, (Calls{"willShow", "didShow", "didHide"}));

    drawer->showLeftView(false);
    EXPECT_TRUE(UIKit::TouchInjector::tap(CGPoint{300, 240}));
    RunLoop::main().advance(0.3);
    EXPECT_EQ(drawer->leftViewState(), State::hidden);
}

TEST_F(DrawerTest, AShortDragSettlesBackAndADisabledDrawerIgnoresPans) {
    RunLoop::main().runUntilIdle();
    // The last two offsets are equal, so the finger rests before it lifts, and 60 of 250 points is
    // too little to open the drawer. willShow has gone out by then, so didHide answers it with no
    // didShow between.
    UIKit::TouchInjector::pan(CGPoint{40, 240}, {{30, 0}, {60, 0}, {60, 0}});
    RunLoop::main().advance(0.3);
    EXPECT_EQ(drawer->leftViewState(), State::hidden);
    EXPECT_EQ(rootX(), 0);
    EXPECT_EQ(recorder->calls, (Calls{"willShow", "didHide"}));

    drawer->isLeftViewEnabled = false;
    // The same 200 points open an enabled drawer; here the delegate hears nothing either, and the
    // count stays at two.
    UIKit::TouchInjector::pan(CGPoint{40, 240}, {{100, 0}, {200, 0}});
    RunLoop::main().advance(0.3);
    EXPECT_EQ(drawer->leftViewState(), State::hidden);
    EXPECT_EQ(recorder->calls.size(), 2u);
}

TEST_F(DrawerTest, ThePanGestureWorksWhereverItIsMoved) {
    auto page = make<UIKit::UIView>(UIKit::CGRect{0, 100, 320, 200});
    root->view()->addSubview(page);
    // A recogniser belongs to one view at a time, so adding it here takes it off its former view.
    // The page spans y from 100 to 300, which holds the touch at 200.
    page->addGestureRecognizer(drawer->panGesture());
    EXPECT_EQ(drawer->panGesture()->view(), page);
    UIKit::TouchInjector::pan(CGPoint{40, 200}, {{100, 0}, {200, 0}});
    RunLoop::main().advance(0.3);
    EXPECT_EQ(drawer->leftViewState(), State::shown);
}

// The pan begins only sideways towards where the drawer goes: the other drags reach a list under it.
TEST_F(DrawerTest, OnlyASidewaysDragTowardsTheDrawerIsTheDrawers) {
    RunLoop::main().runUntilIdle();
    auto list = make<UIKit::UIScrollView>(UIKit::CGRect{0, 0, 320, 480});
    list->setContentSize({320, 2000});
    root->view()->addSubview(list);
    struct Case {
        const char* what;
        CGPoint by;
        State state;
        double listY;
    };
    // The cases share one drawer and build on each other: "right" opens it, "right while open"
    // needs it open, and the last one shuts it. Their order matters.
    const Case cases[] = {
        {"up", {0, -100}, State::hidden, 100},
        {"down and a little right", {30, 100}, State::hidden, 0},
        {"left while closed", {-100, 0}, State::hidden, 0},
        {"right", {150, 20}, State::shown, 0},
        {"right while open", {60, 0}, State::shown, 0},
        {"left while open", {-200, 0}, State::hidden, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the 100 points scrolled by the first case would carry over into the next.
        list->setContentOffset({0, 0});
        {
            UIKit::TouchSequence touch(CGPoint{60, 240});
            // Offsets count from where the touch began, not from the last move: the first case
            // goes to -50 and then to -100, and the list ends at 100, not 150.
            touch.moveBy({c.by.x / 2, c.by.y / 2});
            touch.moveBy(c.by);
            RunLoop::main().advance(0.2);  // a rest before the lift: the list does not glide
        }
        RunLoop::main().advance(1);
        EXPECT_EQ(drawer->leftViewState(), c.state);
        EXPECT_EQ(list->contentOffset().y, c.listY);
    }
}

// A pager that does not bounce leaves a drag past its first page to the drawer, which opens; from its
// second page the same drag is the pager's.
TEST_F(DrawerTest, APagerThatDoesNotBounceLeavesADragPastItsFirstPageToTheDrawer) {
    RunLoop::main().runUntilIdle();
    auto pager = make<UIKit::UIScrollView>(UIKit::CGRect{0, 0, 320, 480});
    pager->setContentSize({960, 480});
    pager->setPagingEnabled(true);
    pager->setBounces(false);
    root->view()->addSubview(pager);
    struct Case {
        const char* what;
        double fromX;
        State state;
        double settledX;
    };
    // From the second page a drag of 200 brings the offset from 320 to 120, which is nearer to 0
    // than to 320, so the pager settles on its first page and the drawer stays shut.
    const Case cases[] = {{"on the first page", 0, State::shown, 0},
                          {"on the second page", 320, State::hidden, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pager->setContentOffset({c.fromX, 0});
        {
            UIKit::TouchSequence touch(CGPoint{60, 240});
            touch.moveBy({100, 0});
            touch.moveBy({200, 0});
        }
        RunLoop::main().advance(1);
        EXPECT_EQ(drawer->leftViewState(), c.state);
        EXPECT_EQ(pager->contentOffset().x, c.settledX);
        // Shuts the drawer that the first case opened, so that the second begins from the same
        // state.
        drawer->hideLeftView(false);
        RunLoop::main().advance(1);
    }
}

// A pager on its second page holds the first one left of the screen: once the root slides aside, the
// menu shows where that page would be, and the root's own page beside it.
TEST_F(DrawerTest, TheMenuIsDrawnOverWhatTheRootHoldsBeyondItsEdge) {
    RunLoop::main().runUntilIdle();
    menu->view()->setBackgroundColor(UIKit::UIColor(0, 0, 1, 1));
    root->view()->setBackgroundColor(UIKit::UIColor(1, 1, 1, 1));
    // Once the root has slid by 250 this view covers x from -70 to 250 in the window, right across
    // the menu. Pixel 100 lies in both, so its colour tells which is in front; pixel 300 is the
    // root's own x = 50.
    auto neighbour = make<UIKit::UIView>(UIKit::CGRect{-320, 0, 320, 480});
    neighbour->setBackgroundColor(UIKit::UIColor(1, 0, 0, 1));
    root->view()->addSubview(neighbour);
    drawer->showLeftView(false);
    const auto picture = window->snapshot(1);
    // Red and white both fail this test, so neither the neighbour nor the root can pass for the
    // menu.
    const auto blue = [](const CoreGraphics::CGColor& c) { return c.blue > 0.9 && c.red < 0.1; };
    const auto white = [](const CoreGraphics::CGColor& c) { return c.blue > 0.9 && c.red > 0.9; };
    EXPECT_TRUE(blue(picture->pixel(100, 240))) << "the neighbouring page is drawn over the menu";
    EXPECT_TRUE(white(picture->pixel(300, 240)));
}
