/*
 * Checks the bottom sheet presentation on a 375 by 667 screen: where the sheet slides, how the
 * chrome behind it fades, and what a tap outside the sheet does. A test presents `sheet` from
 * `root` through a Presenter, then reads the recorded animations or moves the run loop's clock by
 * hand to see the state before and after they end. The button under the chrome counts taps, which
 * shows whether a touch was let through.
 */
#include <gtest/gtest.h>

#include "PresentationFixture.h"
#include "uikit/UITouchInjection.h"

using namespace UIKit;
using lvt::BackgroundTapAction;
using lvt::Presenter;

namespace {

class BottomSheet : public lvt::testing::PresentationTest {};

TEST_F(BottomSheet, SlidesUpWithTheChromeFadingInAndKeepsItsFrameThroughLayoutPasses) {
    auto presenter = Presenter::bottomSheet(250);
    presenter->presentViewController(root, sheet, true);
    auto view = sheet->view();

    // Filled in by lastChange() and read only after the ASSERT has shown that a change was found.
    const AnimationRecord* slide = nullptr;
    auto frame = lastChange(view, "frame", &slide);
    ASSERT_TRUE(frame) << window->dump();
    // At rest the top is at 667 - 250 = 417. The slide starts at 667 + 250 = 917, a full sheet
    // height below the screen's lower edge.
    EXPECT_EQ(std::get<CGRect>(frame->from), (CGRect{0, 917, 375, 250}));
    EXPECT_EQ(std::get<CGRect>(frame->to), (CGRect{0, 417, 375, 250}));
    EXPECT_EQ(slide->duration, 0.4);

    auto chrome = controller()->chromeView();
    EXPECT_EQ(chrome->backgroundColor(), UIColor::black().withAlphaComponent(0.5));
    const AnimationRecord* fade = nullptr;
    auto alpha = lastChange(chrome, "alpha", &fade);
    ASSERT_TRUE(alpha);
    EXPECT_EQ(std::get<double>(alpha->from), 0);
    EXPECT_EQ(std::get<double>(alpha->to), 1);
    EXPECT_EQ(fade->duration, 0.4);

    auto& loop = Foundation::RunLoop::main();
    // Just short of the 0.4 second animation; the next 0.001 completes it and ends the
    // presentation.
    loop.advance(0.399);
    EXPECT_TRUE(sheet->isBeingPresented());
    loop.advance(0.001);
    EXPECT_FALSE(sheet->isBeingPresented());
    auto container = view->superview();
    // Repeated passes must give the same frame; one that worked from the current frame instead of
    // the resting one could drift.
    for (int pass = 0; pass < 3; ++pass) {
        container->setNeedsLayout();
        container->layoutIfNeeded();
        EXPECT_EQ(view->frame(), (CGRect{0, 417, 375, 250}));
    }
    EXPECT_EQ(chrome->frame(), (CGRect{0, 0, 375, 667}));
}

TEST_F(BottomSheet, ATapOnTheChromeSlidesItBackDownAndRemovesTheContainer) {
    present(Presenter::bottomSheet(250));
    auto view = sheet->view();
    // y = 100 is above the sheet's top at 417, so the touch lands on the chrome.
    ASSERT_TRUE(TouchInjector::tap(CGPoint{187, 100}));

    auto frame = lastChange(view, "frame");
    ASSERT_TRUE(frame);
    EXPECT_EQ(std::get<CGRect>(frame->from), (CGRect{0, 417, 375, 250}));
    EXPECT_EQ(std::get<CGRect>(frame->to), (CGRect{0, 917, 375, 250}));
    // The alpha already has its final value while the animation runs; the sheet stays presented
    // until the full 0.4 seconds are over.
    EXPECT_EQ(controller()->chromeView()->alpha(), 0);
    Foundation::RunLoop::main().advance(0.399);
    EXPECT_EQ(root->presentedViewController(), sheet);
    Foundation::RunLoop::main().advance(0.001);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_FALSE(containerOnScreen()) << window->dump();
    // The button lies under this point, but the chrome took the touch.
    EXPECT_EQ(buttonTaps, 0);
}

TEST_F(BottomSheet, TapActionsOnTheChrome) {
    struct Case {
        BackgroundTapAction action;
        bool dismisses;
        int buttonTaps;
    };
    // With noAction the chrome swallows the tap: the sheet stays and the button gets nothing. With
    // passthrough the sheet stays too, but the button is tapped.
    for (auto c :
         {Case{BackgroundTapAction::noAction, false, 0}, Case{BackgroundTapAction::passthrough, false, 1},
          Case{BackgroundTapAction::dismiss, true, 0}}) {
        // Prepares the fixture again for each row, so that a sheet left up or a tap counted by the
        // previous row doesn't carry over.
        SetUp();
        auto presenter = Presenter::bottomSheet(250);
        presenter->backgroundTap = c.action;
        present(presenter);
        TouchInjector::tap(CGPoint{187, 100});
        settle();
        EXPECT_EQ(root->presentedViewController() == nullptr, c.dismisses) << int(c.action);
        EXPECT_EQ(buttonTaps, c.buttonTaps) << int(c.action);
    }
}

TEST_F(BottomSheet, PassthroughFallsToNothingWhenNoPresentingViewIsHitAndToItselfWithNoList) {
    auto presenter = Presenter::bottomSheet(250);
    presenter->backgroundTap = BackgroundTapAction::passthrough;
    present(presenter);
    auto chrome = controller()->chromeView();
    EXPECT_EQ(chrome->hitTest({187, 100}, nullptr), button);
    // Still above the sheet, but no button is there, so the chrome gives the touch to nobody and
    // doesn't keep it.
    EXPECT_EQ(chrome->hitTest({187, 350}, nullptr), nullptr);
    // With no views to pass touches to, the chrome is hit like an ordinary view.
    chrome->passthroughViews.clear();
    EXPECT_EQ(chrome->hitTest({187, 350}, nullptr), chrome);
}

TEST_F(BottomSheet, ATapOnTheBackgroundOutsideTheContextDismissesUnlessItPassesThrough) {
    for (auto outside : {BackgroundTapAction::dismiss, BackgroundTapAction::passthrough}) {
        SetUp();
        auto presenter = Presenter::bottomSheet(250);
        // The context covers y from 300 to 300 + 367 = 667, so the tap at y = 100 falls outside it
        // and `outsideContextTap` decides what happens.
        presenter->contextFrameForPresentation = CGRect{0, 300, 375, 367};
        presenter->outsideContextTap = outside;
        present(presenter);
        TouchInjector::tap(CGPoint{187, 100});
        settle();
        bool dismissed = root->presentedViewController() == nullptr;
        EXPECT_EQ(dismissed, outside == BackgroundTapAction::dismiss);
        EXPECT_EQ(buttonTaps, outside == BackgroundTapAction::passthrough ? 1 : 0);
    }
}

TEST_F(BottomSheet, APresenterBuiltOnDemandStillAnimatesTheDismissal) {
    // The test keeps no reference to this presenter, yet the later dismissal must still slide the
    // sheet down to 917.
    Presenter::bottomSheet(250)->presentViewController(root, sheet, true);
    settle();
    TouchInjector::tap(CGPoint{187, 100});
    auto frame = lastChange(sheet->view(), "frame");
    ASSERT_TRUE(frame);
    EXPECT_EQ(std::get<CGRect>(frame->to), (CGRect{0, 917, 375, 250}));
    settle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // Cleared once the dismissal is over, so the controller doesn't keep pointing at this
    // presentation.
    EXPECT_EQ(sheet->transitioningDelegate(), nullptr);
}

TEST_F(BottomSheet, AnUnanimatedPresentationFollowedByADismissalLeavesNothing) {
    // A sheet as tall as the screen rests at 667 - 667 = 0.
    auto presenter = Presenter::bottomSheet(667, UIColor::clear(), 0);
    presenter->presentViewController(root, sheet, false);
    EXPECT_EQ(sheet->view()->frame(), (CGRect{0, 0, 375, 667}));
    EXPECT_EQ(controller()->chromeView()->backgroundColor(), UIColor::clear());
    // Without an animation the chrome has to reach its final alpha directly, here before the run
    // loop is run.
    EXPECT_EQ(controller()->chromeView()->alpha(), 1);
    sheet->dismiss(false);
    // Checked without running the loop: an unanimated dismissal has removed both the sheet and its
    // container when it returns.
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_FALSE(containerOnScreen());
}

}  // namespace
