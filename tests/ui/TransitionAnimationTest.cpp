/*
 * Tests the animation objects behind a presentation: their timing, their start and end values, and
 * what they report to the transition context. Some tests run an animation directly on a
 * BareTransition, with no window or presenter; the others go through a Presenter and look at the
 * sheet's view and layer. Time moves only when the main run loop is advanced, so the state between
 * two steps can be checked.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "PresentationFixture.h"
#include "quartzcore/CATransform3D.h"
#include "ui/CrossDissolveAnimation.h"
#include "ui/FlipHorizontalAnimation.h"

using namespace UIKit;
using lvt::AnimationOptions;
using lvt::Presenter;
using lvt::PresenterTransitionContext;

namespace {

// A bare transition context in which a view is presented into a 375 x 667 container at (0, 417).
struct BareTransition {
    BareTransition() {
        UITransitionContext::Setup s;
        s.containerView = container;
        s.toView = view;
        s.finalFrom = s.finalTo = CGRect{0, 417, 375, 250};
        s.animated = true;
        // The callback captures `this`, so the object has to stay where it was built; the tests
        // keep it as a local.
        s.onComplete = [this](bool completed) { reported.push_back(completed); };
        context = std::make_shared<UITransitionContext>(s);
    }
    std::shared_ptr<UIView> container = make<UIView>(CGRect{0, 0, 375, 667});
    std::shared_ptr<UIView> view = make<UIView>(CGRect{0, 0, 375, 250});
    std::shared_ptr<UITransitionContext> context;
    std::vector<bool> reported;
};

// Notes whether the finish step ran while the context had not yet reported. `reported` must point
// at the transition's list beforehand, otherwise the flag stays false.
struct Probe : lvt::PresenterAnimation {
    using lvt::PresenterAnimation::PresenterAnimation;
    void finishAnimation(const PresenterTransitionContext& c) override {
        finishedBeforeReport = reported && reported->empty();
        PresenterAnimation::finishAnimation(c);
    }
    std::vector<bool>* reported = nullptr;
    bool finishedBeforeReport = false;
};

TEST(TransitionAnimation, ACancelledTransitionIsReportedNotCompletedAfterTheFinishStep) {
    for (bool cancel : {false, true}) {
        BareTransition t;
        auto animation = std::make_shared<Probe>(AnimationOptions::normal(0.4));
        animation->reported = &t.reported;
        animation->animateTransition(*t.context);
        EXPECT_EQ(t.view->superview(), t.container);
        // Set after the animation has started and before its 0.4 s are over: the outcome is read
        // at the end, not at the start.
        t.context->setTransitionWasCancelled(cancel);
        Foundation::RunLoop::main().advance(0.4);
        EXPECT_TRUE(animation->finishedBeforeReport);
        // The list must hold one entry, so a second report would fail as well.
        EXPECT_EQ(t.reported, std::vector<bool>{!cancel});
    }
}

TEST(TransitionAnimation, SpringOptionsRunASpringAnimation) {
    BareTransition t;
    auto animation = std::make_shared<Probe>(AnimationOptions::spring(0.5, 0.1, 0.8, 1));
    EXPECT_EQ(animation->transitionDuration(t.context.get()), 0.5);
    animation->animateTransition(*t.context);
    auto record = UIViewAnimationRecorder::shared().last();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->kind, AnimationRecord::Kind::spring);
    EXPECT_EQ(record->delay, 0.1);
    EXPECT_EQ(record->damping, 0.8);
    auto frame = record->change(t.view, "frame");
    ASSERT_TRUE(frame);
    // The view starts below the container by its own height: 667 + 250 = 917.
    EXPECT_EQ(std::get<CGRect>(frame->from), (CGRect{0, 917, 375, 250}));
    EXPECT_EQ(std::get<CGRect>(frame->to), (CGRect{0, 417, 375, 250}));
    // The delay comes on top of the duration: 0.1 + 0.5 = 0.6 s.
    Foundation::RunLoop::main().advance(0.6);
    EXPECT_EQ(t.reported, std::vector<bool>{true});
}

class Transitions : public lvt::testing::PresentationTest {};

TEST_F(Transitions, CrossDissolveLeavesTheViewOpaqueBothWays) {
    auto presenter = Presenter::create(lvt::PresentationType::popup());
    presenter->transitionType = lvt::TransitionType::crossDissolve();
    presenter->presentViewController(root, sheet, true);
    auto view = sheet->view();
    auto fadeIn = lastChange(view, "alpha");
    ASSERT_TRUE(fadeIn);
    EXPECT_EQ(std::get<double>(fadeIn->from), 0);
    EXPECT_EQ(std::get<double>(fadeIn->to), 1);
    // A dissolve must leave the position alone, so no frame change may be recorded for this view.
    EXPECT_FALSE(lastChange(view, "frame"));
    settle();
    EXPECT_EQ(view->alpha(), 1);
    sheet->dismiss(true);
    auto fadeOut = lastChange(view, "alpha");
    ASSERT_TRUE(fadeOut);
    EXPECT_EQ(std::get<double>(fadeOut->to), 0);
    settle();
    // The fade ends at 0, but the alpha is put back to 1 afterwards; otherwise the view would be
    // invisible if it were shown again.
    EXPECT_EQ(view->alpha(), 1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(Transitions, FlipTurnsTheIncomingViewBackToFaceTheViewer) {
    auto presenter = Presenter::create(lvt::PresentationType::popup());
    presenter->transitionType = lvt::TransitionType::flipHorizontal();
    // Called directly because present() would settle and run past the states in between.
    presenter->presentViewController(root, sheet, true);
    auto layer = sheet->view()->layer();
    EXPECT_EQ(layer->zPosition(), 999);
    auto edgeOn = QuartzCore::CATransform3DIdentity;
    // The perspective term goes in before the rotation, as swapping the two steps would give a
    // different matrix and the comparison is for equality.
    edgeOn.m34 = -0.003;
    edgeOn = QuartzCore::CATransform3DRotate(edgeOn, std::numbers::pi / 2, 0, 1, 0);
    EXPECT_EQ(layer->transform(), edgeOn);
    Foundation::RunLoop::main().advance(0.4);
    EXPECT_FALSE(sheet->isBeingPresented()) << "the transition ends with its own 0.4 s";
    // Brings the clock to 0.4 + 0.199 = 0.599 s, just short of the second turn at 0.6 s.
    Foundation::RunLoop::main().advance(0.199);
    EXPECT_EQ(layer->transform(), edgeOn) << "the second turn starts when the first 0.6 s one ends";
    Foundation::RunLoop::main().advance(0.001);
    // The layer holds the target value as soon as the second turn starts, so identity shows at 0.6
    // s and not only when the turn is over.
    EXPECT_TRUE(layer->transform().isIdentity());
}

}  // namespace
