/*
 * Presents a plain sheet in the fixture's window and checks what decorates or guards it: blur and
 * custom views on the chrome, corner radius, shadow, dismissal rules and the context frame. A test
 * configures a Presenter, hands it to present(), which also runs the transition to its end, and
 * then reads the sheet's layer or the views reached through controller(). Presenter fields are set
 * before present(), because a running presentation goes by the settings it started with. Loops
 * over several cases call SetUp() again to get a new window, root and sheet.
 */
#include <gtest/gtest.h>

#include "PresentationFixture.h"
#include "ui/CornerRadiusSettable.h"
#include "ui/PresenterDelegate.h"
#include "uikit/UINavigationController.h"
#include "uikit/UITouchInjection.h"

using namespace UIKit;
using lvt::PresentationType;
using lvt::Presenter;

namespace {

class Chrome : public lvt::testing::PresentationTest {};

TEST_F(Chrome, ABlurredChromeGetsItsEffectAlongsideThePresentation) {
    auto presenter = Presenter::create(PresentationType::popup());
    presenter->blurBackground = true;
    presenter->blurStyle = UIBlurEffectStyle::light;
    present(presenter);
    auto chrome = controller()->chromeView();
    ASSERT_FALSE(chrome->subviews().empty());
    auto effectView = std::dynamic_pointer_cast<UIVisualEffectView>(chrome->subviews().front());
    ASSERT_TRUE(effectView) << window->dump();
    auto blur = std::dynamic_pointer_cast<UIBlurEffect>(effectView->effect());
    ASSERT_TRUE(blur);
    EXPECT_EQ(blur->style(), UIBlurEffectStyle::light);
    EXPECT_EQ(effectView->frame(), chrome->bounds());
    // With a blur the chrome carries no colour of its own and stays at alpha 1; the effect view
    // supplies the look.
    EXPECT_EQ(chrome->backgroundColor(), std::nullopt);
    EXPECT_EQ(chrome->alpha(), 1);
}

TEST_F(Chrome, ACustomBackgroundViewLiesOnTheChrome) {
    auto presenter = Presenter::create(PresentationType::popup());
    presenter->customBackgroundView = make<UIView>(CGRect{0, 0, 10, 10});
    present(presenter);
    EXPECT_EQ(presenter->customBackgroundView->superview(), controller()->chromeView());
}

// Records the radius passed through CornerRadiusSettable. The initial -1 cannot be confused with a
// radius of 0, so it would show that the call never came.
struct Boxed : UIViewController, lvt::CornerRadiusSettable {
    void setContainerCornerRadius(CGFloat r) override { containerRadius = r; }
    CGFloat containerRadius = -1;
};

TEST_F(Chrome, CornersAreRoundedForAlertsAndPopupsOrWhenAsked) {
    struct Case {
        const char* name;
        PresentationType type;
        std::optional<bool> round;
        CGFloat radius;
    };
    const Case cases[] = {
        {"popup", PresentationType::popup(), std::nullopt, 4},
        {"alert", PresentationType::alert(), std::nullopt, 4},
        {"bottomHalf", PresentationType::bottomHalf(), std::nullopt, 0},
        {"bottomHalf asked", PresentationType::bottomHalf(), true, 4},
        {"popup refused", PresentationType::popup(), false, 0},
    };
    for (const auto& c : cases) {
        SetUp();
        auto boxed = make<Boxed>();
        // present() shows whatever `sheet` holds, so the typed pointer is kept apart for reading
        // containerRadius afterwards.
        sheet = boxed;
        auto presenter = Presenter::create(c.type);
        presenter->roundCorners = c.round;
        present(presenter, false);
        EXPECT_EQ(sheet->view()->layer()->cornerRadius(), c.radius) << c.name;
        // The controller is told 4 even where the layer stays at 0, as for "popup refused":
        // roundCorners governs the layer, not this call.
        EXPECT_EQ(boxed->containerRadius, 4) << c.name;
    }
}

TEST_F(Chrome, OnlyTheShadowFieldsThatAreSetAreApplied) {
    sheet->view()->layer()->setShadowOpacity(0.3f);
    // This presenter has no dropShadow, and that clears the opacity of 0.3 set beforehand instead
    // of leaving it.
    present(Presenter::create(PresentationType::popup()), false);
    EXPECT_EQ(sheet->view()->layer()->shadowOpacity(), 0);
    sheet->dismiss(false);

    auto presenter = Presenter::create(PresentationType::popup());
    // The offset is left out here, so the layer must keep its default of (0, -3) while colour,
    // opacity and radius change.
    presenter->dropShadow = lvt::PresenterShadow{UIColor::red(), 0.8f, std::nullopt, 6};
    present(presenter, false);
    auto layer = sheet->view()->layer();
    EXPECT_EQ(layer->shadowColor(), UIColor::red().cgColor());
    EXPECT_EQ(layer->shadowOpacity(), 0.8f);
    EXPECT_EQ(layer->shadowOffset(), (CGSize{0, -3}));
    EXPECT_EQ(layer->shadowRadius(), 6);
}

TEST_F(Chrome, ARunningPresentationKeepsTheSettingsItStartedWith) {
    auto presenter = Presenter::bottomSheet(250);
    present(presenter);
    // Set after the start, this has no effect: the tap at y = 100, above the sheet's top edge at
    // 417, still dismisses.
    presenter->backgroundTap = lvt::BackgroundTapAction::noAction;
    TouchInjector::tap(CGPoint{187, 100});
    settle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

// Refuses dismissal until `allow` is set and logs the keyboard flag of each question, so a test
// can count how often it was asked.
struct Guarded : UIViewController, lvt::PresenterDelegate {
    bool presenterShouldDismiss(bool keyboardShowing) override {
        asked.push_back(keyboardShowing);
        return allow;
    }
    bool allow = false;
    std::vector<bool> asked;
};

TEST_F(Chrome, TheDelegateCanRefuseTapsAndSwipesAlsoBehindANavigationController) {
    for (bool wrapped : {false, true}) {
        SetUp();
        auto guarded = make<Guarded>();
        // In the wrapped round the presented controller is the navigation controller, and the
        // delegate has to be found in the controller it holds.
        sheet = wrapped ? std::shared_ptr<UIViewController>(make<UINavigationController>(guarded))
                        : std::shared_ptr<UIViewController>(guarded);
        auto presenter = Presenter::bottomSheet(250);
        presenter->dismissOnSwipe = true;
        // bottomSheet() leaves the direction at top, so a downward drag would not count without
        // this line.
        presenter->dismissOnSwipeDirection = lvt::DismissSwipeDirection::bottom;
        present(presenter);
        EXPECT_TRUE(controller()->observesKeyboard()) << "a delegate is told whether the keyboard shows";
        TouchInjector::tap(CGPoint{187, 100});
        TouchInjector::pan(sheet->view(), {{0, 40}, {0, 150}});
        settle();
        EXPECT_EQ(root->presentedViewController(), sheet) << wrapped;
        // Two entries mean one question for the tap and one for the 150 point drag, both with the
        // keyboard hidden.
        EXPECT_EQ(guarded->asked, (std::vector<bool>{false, false})) << wrapped;
        guarded->allow = true;
        TouchInjector::tap(CGPoint{187, 100});
        settle();
        EXPECT_EQ(root->presentedViewController(), nullptr) << wrapped;
    }
}

TEST_F(Chrome, TheContextControllerGivesTheFrameOfItsViewInTheWindow) {
    auto holder = make<UIView>(CGRect{0, 100, 375, 500});
    root->view()->addSubview(holder);
    auto child = make<UIViewController>();
    child->view()->setFrame({10, 20, 200, 300});
    holder->addSubview(child->view());

    auto presenter = Presenter::create(PresentationType::bottomHalf());
    presenter->setViewControllerForContext(child);
    // The holder's offset is added to the child's frame: y = 100 + 20 = 120, while x stays 10.
    EXPECT_EQ(presenter->contextFrameForPresentation, (CGRect{10, 120, 200, 300}));
    present(presenter, false);
    // Half of the context height is 150, placed in the lower half: y = 120 + 150 = 270.
    EXPECT_EQ(sheet->view()->frame(), (CGRect{10, 270, 200, 150}));
    sheet->dismiss(false);

    presenter->setViewControllerForContext(nullptr);
    EXPECT_EQ(presenter->contextFrameForPresentation, std::nullopt);
    EXPECT_EQ(presenter->viewControllerForContext(), nullptr);
    present(presenter, false);
    // Without a context the same presenter lays out in the whole container again: the height is
    // 667 / 2 cut to 333, centred at 500.25, hence y = 333.75.
    EXPECT_EQ(sheet->view()->frame(), (CGRect{0, 333.75, 375, 333}));
}

}  // namespace
