/*
 * Tests view controllers, navigation, presentation and the window's topmost layer through what
 * they leave behind: an ordered log of callbacks, the view tree as text, frames and pixels. The
 * helper classes write to one shared log, so lines from screens and from the presentation
 * controller form a single sequence. A test acts, reads the log with take(), then advances the
 * main run loop to end an animated transition. Callbacks sent at the start and at the end of a
 * transition are therefore checked apart.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "uikit/UIApplication.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINib.h"
#include "uikit/UIPresentationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UITouchInjection.h"
#include "uikit/UIViewController.h"
#include "uikit/UIWindow.h"

using namespace UIKit;

namespace {

using Log = std::shared_ptr<std::vector<std::string>>;

// Logs its life-cycle callbacks as "<name>.<callback>".
class Screen : public UIViewController {
  public:
    Screen(std::string name, Log log) : name_(std::move(name)), log_(std::move(log)) {}
    std::string className() const override { return "Screen"; }
    // The base method makes the view, so it has to be called here. The line is logged first, which
    // puts it ahead of viewDidLoad.
    void loadView() override {
        log_->push_back(name_ + ".loadView");
        UIViewController::loadView();
    }
    void viewDidLoad() override { log_->push_back(name_ + ".viewDidLoad"); }
    void viewWillAppear(bool) override { log_->push_back(name_ + ".willAppear"); }
    void viewDidAppear(bool) override { log_->push_back(name_ + ".didAppear"); }
    void viewWillDisappear(bool) override { log_->push_back(name_ + ".willDisappear"); }
    void viewDidDisappear(bool) override { log_->push_back(name_ + ".didDisappear"); }

  private:
    std::string name_;
    Log log_;
};

// A custom presentation: the pop-up sits in the lower half of the container.
class HalfSheetController : public UIPresentationController {
  public:
    HalfSheetController(const std::shared_ptr<UIViewController>& presented,
                        const std::shared_ptr<UIViewController>& presenting, Log log)
        : UIPresentationController(presented, presenting), log_(std::move(log)) {}
    CGRect frameOfPresentedViewInContainerView() const override {
        // Without a container the frame is empty. In the 375 x 667 window it is (0, 333.5, 375,
        // 333.5).
        CGRect b = containerView() ? containerView()->bounds() : CGRect{};
        return {0, b.size.height / 2, b.size.width, b.size.height / 2};
    }
    void presentationTransitionWillBegin() override { log_->push_back("pc.willBegin"); }
    void presentationTransitionDidEnd(bool c) override {
        log_->push_back(std::string("pc.didEnd ") + (c ? "1" : "0"));
    }
    void dismissalTransitionWillBegin() override { log_->push_back("pc.dismissWillBegin"); }
    void dismissalTransitionDidEnd(bool c) override {
        // The suffix appears only if the container still has a superview at this point. A test
        // that expects the bare "pc.dismissDidEnd 1" thus also checks that the container was taken
        // out before the callback. The container itself must still exist here, as it is
        // dereferenced.
        log_->push_back(std::string("pc.dismissDidEnd ") + (c ? "1" : "0") +
                        (containerView()->superview() ? " in window" : ""));
    }

  private:
    Log log_;
};

// Slides the pop-up in 0.25 s and records the frames the context gives.
class SlideAnimator : public UIViewControllerAnimatedTransitioning {
  public:
    explicit SlideAnimator(bool presenting) : presenting_(presenting) {}
    double transitionDuration(UITransitionContext*) override { return 0.25; }
    void animateTransition(UITransitionContext& ctx) override {
        // One class serves both directions: the pop-up is the "to" side when it is presented and
        // the "from" side when it is dismissed.
        auto key = presenting_ ? UITransitionContextKey::to : UITransitionContextKey::from;
        auto vc = ctx.viewController(key);
        auto view = ctx.view(key);
        initial = ctx.initialFrame(vc);
        final = ctx.finalFrame(vc);
        // Asks for the view on the presenter's side. With a custom presentation the presenter
        // stays where it is, so the context is expected to give none.
        otherViewIsNull = !ctx.view(presenting_ ? UITransitionContextKey::from : UITransitionContextKey::to);
        if (presenting_) {
            // Only the way in places the view and adds it to the container; on the way out it is
            // already there.
            view->setFrame(final);
            ctx.containerView()->addSubview(view);
        }
        // The completion runs after this method has returned, so the context must stay alive until
        // then. The call to completeTransition is what ends the transition, and it passes false if
        // the transition was cancelled.
        auto c = &ctx;
        UIView::animate(
            0.25, [view, this] { view->setAlpha(presenting_ ? 1 : 0); },
            [c](bool) { c->completeTransition(!c->transitionWasCancelled()); });
    }
    CGRect initial, final;
    bool otherViewIsNull = false;

  private:
    bool presenting_;
};

// Supplies the half sheet and the slide animators for a custom presentation. It keeps the
// animators it hands out, so a test can read the frames they recorded after the transition is
// over.
class SheetDelegate : public UIViewControllerTransitioningDelegate {
  public:
    explicit SheetDelegate(Log log) : log_(std::move(log)) {}
    std::shared_ptr<UIPresentationController> presentationController(
        const std::shared_ptr<UIViewController>& presented,
        const std::shared_ptr<UIViewController>& presenting,
        const std::shared_ptr<UIViewController>&) override {
        return std::make_shared<HalfSheetController>(presented, presenting, log_);
    }
    std::shared_ptr<UIViewControllerAnimatedTransitioning> animationControllerForPresented(
        const std::shared_ptr<UIViewController>&, const std::shared_ptr<UIViewController>&,
        const std::shared_ptr<UIViewController>&) override {
        return presentAnimator = std::make_shared<SlideAnimator>(true);
    }
    std::shared_ptr<UIViewControllerAnimatedTransitioning> animationControllerForDismissed(
        const std::shared_ptr<UIViewController>&) override {
        return dismissAnimator = std::make_shared<SlideAnimator>(false);
    }
    std::shared_ptr<SlideAnimator> presentAnimator, dismissAnimator;

  private:
    Log log_;
};

// Shows a navigation controller with one logging screen, "root", in a 375 x 667 window, the state
// each test starts from.
class Controllers : public ::testing::Test {
  protected:
    void SetUp() override {
        window = make<UIWindow>(CGRect{0, 0, 375, 667});
        root = make<Screen>("root", log);
        nav = make<UINavigationController>(root);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        // Showing the window has already sent root its loading and appearance callbacks; they are
        // dropped so that a test sees only its own.
        log->clear();
    }
    // The callbacks since the last call, without view loading.
    std::vector<std::string> take() {
        // Loading happens on first use of a view, so its place in the log depends on who asks
        // first. Leaving those lines out keeps the expected sequences to appearance and transition
        // callbacks. The whole log is cleared, the skipped lines included.
        std::vector<std::string> out;
        for (const auto& line : *log)
            if (line.find(".loadView") == std::string::npos && line.find(".viewDidLoad") == std::string::npos)
                out.push_back(line);
        log->clear();
        return out;
    }
    std::string screen() const { return window->dump(); }

    Log log = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<Screen> root;
    std::shared_ptr<UINavigationController> nav;
};

using Lines = std::vector<std::string>;

}  // namespace

TEST_F(Controllers, ViewLoadsLazilyOnce) {
    auto s = make<Screen>("s", log);
    EXPECT_FALSE(s->isViewLoaded());
    auto v = s->view();
    // The second request must return the same view and log nothing more, which the exact two lines
    // below confirm.
    EXPECT_EQ(s->view(), v);
    EXPECT_EQ(*log, (Lines{"s.loadView", "s.viewDidLoad"}));
    EXPECT_EQ(v->owningViewController(), s);
}

TEST_F(Controllers, AnimatedPushAndPopSendCallbacksInOrderAndCompleteOnTheClock) {
    auto detail = make<Screen>("detail", log);
    nav->pushViewController(detail, true);
    // Only the "will" half is sent when the push starts; the "did" half waits for the clock.
    EXPECT_EQ(take(), (Lines{"root.willDisappear", "detail.willAppear"}));
    EXPECT_TRUE(nav->isTransitioning());
    EXPECT_FALSE(TouchInjector::tap(CGPoint{100, 300})) << "touches are ignored during a push";
    Foundation::RunLoop::main().advance(UINavigationController::transitionDuration);
    EXPECT_EQ(take(), (Lines{"root.didDisappear", "detail.didAppear"}));
    EXPECT_EQ(nav->topViewController(), detail);
    EXPECT_EQ(detail->navigationController(), nav);
    // Once covered, root's view is taken out of the view tree, though root stays on the stack.
    EXPECT_FALSE(root->view()->superview()) << screen();

    EXPECT_EQ(nav->popViewController(false), detail);
    // Without animation all four callbacks arrive within the call, in the same order as in an
    // animated transition.
    EXPECT_EQ(take(),
              (Lines{"detail.willDisappear", "root.willAppear", "detail.didDisappear", "root.didAppear"}));
    // The last screen can't be popped: the call returns null and the stack keeps root.
    EXPECT_EQ(nav->popViewController(false), nullptr);
    EXPECT_FALSE(detail->parent());
}

TEST_F(Controllers, TwoPopsInARowAndPopToRoot) {
    auto a = make<Screen>("a", log), b = make<Screen>("b", log), c = make<Screen>("c", log);
    nav->setViewControllers({root, a, b, c}, false);
    take();
    nav->popViewController(true);
    nav->popViewController(true);  // completes the first at once
    Foundation::RunLoop::main().advance(1);
    EXPECT_EQ(nav->viewControllers(), (std::vector<std::shared_ptr<UIViewController>>{root, a}));
    // The second pop first finishes the one from c to b, so c.didDisappear and b.didAppear come
    // before b.willDisappear. Without that, the callbacks of the two transitions would interleave.
    EXPECT_EQ(take(), (Lines{"c.willDisappear", "b.willAppear", "c.didDisappear", "b.didAppear",
                             "b.willDisappear", "a.willAppear", "b.didDisappear", "a.didAppear"}));
    nav->pushViewController(b, false);
    take();
    // The stack is root, a, b, so two screens are returned. Only b was visible, so a gets no
    // callbacks on its way out.
    auto popped = nav->popToRootViewController(false);
    EXPECT_EQ(popped.size(), 2u);
    EXPECT_EQ(take(), (Lines{"b.willDisappear", "root.willAppear", "b.didDisappear", "root.didAppear"}));
}

TEST_F(Controllers, DelegateHearsDidShowAfterThePushEnds) {
    struct Delegate : UINavigationControllerDelegate {
        Log log;
        void didShow(UINavigationController&, const std::shared_ptr<UIViewController>&, bool) override {
            log->push_back("didShow");
        }
    };
    auto d = std::make_shared<Delegate>();
    d->log = log;
    nav->setDelegate(d);
    nav->pushViewController(make<Screen>("d", log), true);
    // Throws away the callbacks from the start of the push, so that the next take() holds only
    // what its end sends, with the delegate last.
    take();
    Foundation::RunLoop::main().advance(1);
    EXPECT_EQ(take(), (Lines{"root.didDisappear", "d.didAppear", "didShow"}));
}

TEST_F(Controllers, FullScreenPresentationSendsThePresenterDisappearAndAppear) {
    auto modal = make<Screen>("modal", log);
    bool done = false;
    root->present(modal, false, [&] { done = true; });
    EXPECT_TRUE(done);
    // The presenter's didDisappear comes last here, after modal.didAppear, whereas in a push the
    // screen that leaves is told first. On dismissal the modal's didDisappear comes before
    // root.didAppear.
    EXPECT_EQ(take(),
              (Lines{"root.willDisappear", "modal.willAppear", "modal.didAppear", "root.didDisappear"}));
    EXPECT_EQ(nav->presentedViewController(), modal) << "presented from the top of the containment chain";
    EXPECT_EQ(modal->presentingViewController(), nav);
    modal->dismiss(false);
    EXPECT_EQ(take(),
              (Lines{"modal.willDisappear", "root.willAppear", "modal.didDisappear", "root.didAppear"}));
    EXPECT_FALSE(nav->presentedViewController());
}

TEST_F(Controllers, CustomPresentationKeepsThePresenterAndFollowsTheTransitionSequence) {
    auto popup = make<Screen>("popup", log);
    auto sheet = std::make_shared<SheetDelegate>(log);
    popup->setModalPresentationStyle(UIModalPresentationStyle::custom);
    popup->setTransitioningDelegate(sheet);
    std::weak_ptr<SheetDelegate> weakSheet = sheet;
    sheet.reset();  // the presented controller keeps it
    bool presented = false;
    root->present(popup, true, [&] { presented = true; });
    ASSERT_FALSE(weakSheet.expired());
    // An animated presentation sends only the opening callbacks at first. There is no
    // root.willDisappear, because a custom presentation leaves the presenter on screen.
    EXPECT_EQ(take(), (Lines{"pc.willBegin", "popup.willAppear"}));
    EXPECT_FALSE(presented);
    EXPECT_TRUE(UIApplication::shared().isIgnoringInteractionEvents());
    // Exactly the animator's duration: its completion calls completeTransition, and that lets the
    // "did" callbacks and the present completion run.
    Foundation::RunLoop::main().advance(0.25);
    EXPECT_TRUE(presented);
    EXPECT_EQ(take(), (Lines{"popup.didAppear", "pc.didEnd 1"}));
    EXPECT_TRUE(root->view()->window()) << "the presenting screen stays\n" << screen();
    EXPECT_EQ(popup->view()->frame(), (CGRect{0, 333.5, 375, 333.5})) << screen();
    auto animator = weakSheet.lock()->presentAnimator;
    // The pop-up was not on screen before, so it has no initial frame. Its final frame is the one
    // the half sheet computes, 667 / 2 = 333.5 down.
    EXPECT_EQ(animator->initial, CGRect{});
    EXPECT_EQ(animator->final, (CGRect{0, 333.5, 375, 333.5}));
    EXPECT_TRUE(animator->otherViewIsNull);

    // Holds the delegate across the dismissal, since the popup lets go of it at the end and the
    // dismiss animator is read from it afterwards.
    auto keepSheet = weakSheet.lock();
    popup->dismiss(true);
    popup->dismiss(true);  // mid-transition: ignored
    Foundation::RunLoop::main().advance(0.25);
    EXPECT_EQ(take(), (Lines{"pc.dismissWillBegin", "popup.willDisappear", "popup.didDisappear",
                             "pc.dismissDidEnd 1"}));
    // The final frame given for a dismissal is still the resting place of the sheet. An animator
    // that wants to move the view off screen has to work out the end position itself.
    EXPECT_EQ(keepSheet->dismissAnimator->final, (CGRect{0, 333.5, 375, 333.5}));
    EXPECT_EQ(popup->transitioningDelegate(), keepSheet);
    keepSheet.reset();
    EXPECT_TRUE(weakSheet.expired()) << "held weakly once the dismissal has ended";
    EXPECT_FALSE(popup->view()->window());
    EXPECT_FALSE(popup->presentingViewController());
    EXPECT_FALSE(UIApplication::shared().isIgnoringInteractionEvents());
}

TEST_F(Controllers, UnanimatedPresentThenDismissAtOnceLeavesNothingOnScreen) {
    auto popup = make<Screen>("popup", log);
    popup->setModalPresentationStyle(UIModalPresentationStyle::custom);
    popup->setTransitioningDelegate(std::make_shared<SheetDelegate>(log));
    // The dump lists the whole view tree, so comparing it before and after would show a container
    // or pop-up view left behind.
    std::string before = screen();
    root->present(popup, false);
    EXPECT_TRUE(popup->view()->window());
    popup->dismiss(false);
    EXPECT_EQ(screen(), before);
    EXPECT_FALSE(nav->presentedViewController());
    EXPECT_FALSE(UIApplication::shared().isIgnoringInteractionEvents());
}

// What is put above everything (a toast) is drawn over the screens presented before it and after it,
// at its host's place, and listed after them; it takes a touch only where it takes touches itself and
// its host would have had the touch, and the layer holding it is hidden once it has gone. A host in no
// window keeps it.
TEST_F(Controllers, WhatIsPutAboveEverythingStaysOverWhatIsPresentedAndLetsTouchesThrough) {
    const auto black = CoreGraphics::CGColor{0, 0, 0, 1};
    const auto red = CoreGraphics::CGColor{1, 0, 0, 1};
    root->view()->setBackgroundColor(UIColor::white());
    auto host = make<UIView>(CGRect{0, 100, 375, 400});
    root->view()->addSubview(host);
    // Puts a toast over the given host. Its frame is in the host's coordinates, and touches are
    // off unless a test turns them on.
    const auto toastOn = [&](const std::shared_ptr<UIView>& on) {
        auto toast = make<UILabel>(CGRect{100, 100, 175, 40});  // at (100, 200) of the window
        toast->setBackgroundColor(UIColor::black());
        toast->setText("Đã thêm bài hát vào danh sách tải");
        toast->setUserInteractionEnabled(false);
        UIWindow::addAboveEverything(on, toast);
        return toast;
    };
    // A full-screen red screen with a button where the toast lies.
    const auto player = [&] {
        auto screen = make<Screen>("player", log);
        screen->view()->setBackgroundColor(UIColor::red());
        auto button = make<UIButton>(CGRect{100, 200, 175, 40});
        button->addAction([this](UIControl&, const UIEvent*) { log->push_back("player button"); },
                          UIControlEventTouchUpInside);
        screen->view()->addSubview(button);
        return screen;
    };
    const auto listedAfter = [&](const std::string& text, const std::string& before) {
        const auto dump = screen();
        return dump.find(before) != std::string::npos && dump.find(text) > dump.rfind(before);
    };

    // Both orders must give the same picture: being on top must not depend on which of the two was
    // added last.
    for (const bool toastFirst : {true, false}) {
        SCOPED_TRACE(toastFirst ? "the toast, then the player" : "the player, then the toast");
        auto modal = player();
        std::shared_ptr<UILabel> toast;
        if (toastFirst)
            toast = toastOn(host);
        root->present(modal, false);
        if (!toastFirst)
            toast = toastOn(host);
        EXPECT_EQ(toast->frame(), (CGRect{100, 200, 175, 40})) << "at its place in the window";
        EXPECT_EQ(toast->superview(), window->subviews().back()) << "in the window's last view";
        window->layoutIfNeeded();
        auto picture = window->snapshot(1);
        // The toast covers x 100 to 275 and y 200 to 240. This point is 2 in from its left and
        // bottom edges, away from the middle where text may be drawn; x = 50 in the same row lies
        // outside it.
        EXPECT_EQ(picture->pixel(102, 238), black) << "the toast over the player";
        EXPECT_EQ(picture->pixel(50, 238), red) << "the player around it";
        EXPECT_TRUE(listedAfter("Đã thêm bài hát vào danh sách tải", "UITransitionView")) << screen();

        // A touch on the toast reaches the player's button under it, also when the toast takes touches:
        // the touch was never its host's.
        log->clear();
        // The point (190, 220) lies in both the toast and the button. The toast's host is covered
        // by the player, so the button must get the tap both times, giving two equal lines.
        TouchInjector::tap(CGPoint{190, 220}, window);
        toast->setUserInteractionEnabled(true);
        TouchInjector::tap(CGPoint{190, 220}, window);
        EXPECT_EQ(*log, (Lines{"player button", "player button"}));

        toast->removeFromSuperview();
        modal->dismiss(false);
        // With both gone, the same point shows the white background of the root screen again.
        EXPECT_EQ(window->snapshot(1)->pixel(102, 238), (CoreGraphics::CGColor{1, 1, 1, 1}));
        EXPECT_EQ(screen().find("Đã thêm"), std::string::npos);
    }

    // Over its host alone, a toast that takes touches takes those on it; one that does not lets them
    // reach the host.
    auto hostButton = make<UIButton>(host->bounds());
    hostButton->addAction([this](UIControl&, const UIEvent*) { log->push_back("host button"); },
                          UIControlEventTouchUpInside);
    host->addSubview(hostButton);
    log->clear();
    // Nothing covers the host now. The first tap stops at the toast and the second passes through
    // it, so the host's button logs one line from two taps.
    auto blocking = toastOn(host);
    blocking->setUserInteractionEnabled(true);
    TouchInjector::tap(CGPoint{190, 220}, window);
    blocking->setUserInteractionEnabled(false);
    TouchInjector::tap(CGPoint{190, 220}, window);
    EXPECT_EQ(*log, (Lines{"host button"}));
    blocking->removeFromSuperview();
    hostButton->removeFromSuperview();

    // It goes at once with its host, however the host leaves the window, and its owner is told; one whose
    // host stays is kept.
    const std::function<void(const std::shared_ptr<UIView>&)> leaves[] = {
        [](const std::shared_ptr<UIView>& gone) { gone->removeFromSuperview(); },
        [&](const std::shared_ptr<UIView>& gone) { gone->superview()->removeFromSuperview(); },
        [](const std::shared_ptr<UIView>& gone) { make<UIView>()->addSubview(gone); },
    };
    // Three ways for a host to leave the window: it is removed itself, the view around it is
    // removed, or it is moved into a view that is in no window.
    for (const auto& leave : leaves) {
        auto holder = make<UIView>(CGRect{0, 0, 375, 667});
        root->view()->addSubview(holder);
        auto gone = make<UIView>(CGRect{0, 100, 375, 400});
        holder->addSubview(gone);
        auto left = toastOn(gone);
        auto stays = toastOn(host);
        int told = 0;
        auto leaving = make<UILabel>(CGRect{0, 0, 100, 40});
        // The callback belongs to this toast alone and must run once, however the host leaves.
        UIWindow::addAboveEverything(gone, leaving, [&told] { ++told; });
        std::weak_ptr<UIView> weakGone = gone;
        leave(gone);
        gone.reset();
        holder.reset();
        EXPECT_FALSE(left->superview());
        EXPECT_FALSE(leaving->superview());
        EXPECT_EQ(told, 1);
        EXPECT_TRUE(stays->window());
        // The last toast has to be removed for the layer to become empty; until then it must stay
        // visible for the one whose host is still in place.
        stays->removeFromSuperview();
        EXPECT_TRUE(window->subviews().back()->isHidden()) << "the layer, empty";
    }

    // A host slid partly out of the window (by the menu) has its toast moved onto the screen.
    host->setFrame({250, 100, 375, 400});
    auto slid = toastOn(host);
    EXPECT_EQ(slid->frame(), (CGRect{200, 200, 175, 40}));
    slid->removeFromSuperview();

    // A host in no window keeps what it is given, as it is.
    auto loose = make<UIView>(CGRect{0, 0, 375, 667});
    auto kept = toastOn(loose);
    EXPECT_EQ(kept->superview(), loose);
    // The frame is still in the host's coordinates, because there is no window to convert it to.
    EXPECT_EQ(kept->frame(), (CGRect{100, 100, 175, 40}));
}

TEST_F(Controllers, InvalidPresentationsAreLoggedNoOps) {
    auto a = make<Screen>("a", log), b = make<Screen>("b", log);
    root->present(a, false);
    root->present(b, false);  // nav already presents a
    root->present(a, false);  // a is already presented
    // Neither refused call may replace or disturb the first presentation, and b must not be left
    // believing it was presented.
    EXPECT_EQ(nav->presentedViewController(), a);
    EXPECT_FALSE(b->presentingViewController());
    auto loose = make<Screen>("loose", log);
    loose->dismiss(false);  // neither presenting nor presented
    root->dismiss(false);   // from the presenter: dismisses what it presents
    EXPECT_FALSE(nav->presentedViewController());
}

TEST_F(Controllers, InterfaceFileBuildersMakeViewsAndAwakeThem) {
    struct Header : UIView {
        std::string className() const override { return "HeaderView"; }
        void awakeFromNib() override { awoken = true; }
        std::shared_ptr<UILabel> title;
        bool awoken = false;
    };
    // The builder takes the place of an interface file: it returns the top-level objects, and load
    // picks out the one of the type asked for and sends it awakeFromNib.
    UINib::registerBuilder("HeaderView", [](const std::shared_ptr<UIResponder>&) {
        auto h = make<Header>();
        h->setFrame({0, 0, 375, 44});
        h->title = make<UILabel>(CGRect{8, 0, 200, 44});
        h->addSubview(h->title);
        return UINib::Objects{h};
    });
    auto header = UINib::load<Header>("HeaderView");
    EXPECT_TRUE(header->awoken);
    EXPECT_TRUE(header->title);

    // Registered under the name that Screen's className() returns. The base loadView finds the
    // builder by that name and uses its 10 x 10 view instead of making a plain one.
    UINib::registerBuilder("Screen", [](const std::shared_ptr<UIResponder>&) {
        return UINib::Objects{make<UIView>(CGRect{0, 0, 10, 10})};
    });
    auto s = make<Screen>("s", log);
    EXPECT_EQ(s->view()->frame(), (CGRect{0, 0, 10, 10}));
}

TEST(InterfaceFiles, MissingBuilderAborts) {
    EXPECT_DEATH(
        {
            auto terminal = Foundation::Log::addTerminal();
            UINib("Nowhere").instantiateView();
        },
        "could not load interface file \"Nowhere\"");
}

TEST_F(Controllers, SampleScreenDumpShowsTheBarTheScreenAndItsTexts) {
    root->navigationItem().title = "Trang chủ";
    auto title = make<UILabel>(CGRect{16, 80, 200, 21});
    title->setText("Bài hát mới");
    root->view()->addSubview(title);
    // The title was set after the bar had taken its content from root, so the bar is given root
    // again to pick it up.
    nav->navigationBar()->setTopViewController(root);
    EXPECT_EQ(window->dump(),
              "UIWindow (0, 0, 375, 667)\n"
              "  UIView (0, 0, 375, 667)\n"
              "    UIView (0, 0, 375, 667)\n"
              "      UILabel (16, 80, 200, 21) \"Bài hát mới\"\n"
              "    UINavigationBar (0, 20, 375, 44) \"Trang chủ\"\n"
              "      _UIBarBackground (0, 0, 375, 44)\n");
}

TEST_F(Controllers, NavigationBarLaysOutItsBackgroundAndTitleView) {
    struct ExpandingTitle : UIView {
        CGSize intrinsicContentSize() const override { return UILayoutFittingExpandedSize; }
    };
    auto bar = make<UINavigationBar>(CGRect{0, 0, 320, 44});
    bar->setFrame({0, 0, 320, 64});
    // The background follows the bar's new height as soon as the frame is set, before any layout
    // pass.
    EXPECT_EQ(bar->backgroundView()->frame(), (CGRect{0, 0, 320, 64}));
    auto fill = make<ExpandingTitle>();
    root->navigationItem().titleView = fill;
    bar->setTopViewController(root);
    bar->layoutIfNeeded();
    // A title view that asks for all the space gets the full height and the width less 8 on each
    // side: 320 - 16 = 304.
    EXPECT_EQ(fill->frame(), (CGRect{8, 0, 304, 64}));
    auto fixed = make<UIView>(CGRect{0, 0, 100, 30});
    root->navigationItem().titleView = fixed;
    bar->setTopViewController(root);
    bar->layoutIfNeeded();
    // A title view of fixed size keeps it and is centred: (320 - 100) / 2 = 110 and (64 - 30) / 2
    // = 17. The title view it replaces must leave the bar.
    EXPECT_EQ(fixed->frame(), (CGRect{110, 17, 100, 30}));
    EXPECT_FALSE(fill->superview());
}

TEST_F(Controllers, AScreenThatDoesNotExtendUnderTheTopBarLiesBelowIt) {
    // The bar starts at 20 and is 44 high, so the space below it starts at 64 and is 667 - 64 =
    // 603 high.
    const CGRect full{0, 0, 375, 667}, belowBar{0, 64, 375, 603};
    // Brings frames to rest whether or not the push was animated: lay out, let the transition run
    // its time, drain the queued work, then lay out what that work has changed.
    auto settle = [this] {
        window->layoutIfNeeded();
        Foundation::RunLoop::main().advance(UINavigationController::transitionDuration);
        Foundation::RunLoop::main().runUntilIdle();
        window->layoutIfNeeded();
    };
    settle();
    EXPECT_EQ(root->view()->frame(), full) << "a screen extends under the bar by default";

    for (bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "animated push" : "push");
        auto pushed = make<Screen>("p", log);
        pushed->edgesForExtendedLayout = UIRectEdgeNone;
        nav->pushViewController(pushed, animated);
        settle();
        EXPECT_EQ(pushed->view()->frame(), belowBar) << screen();
        nav->popViewController(animated);
        settle();
        EXPECT_EQ(root->view()->frame(), full);
    }

    root->edgesForExtendedLayout = UIRectEdgeNone;
    // The test asks for the layout pass itself, then checks that the pass reads the new choice
    // instead of keeping the earlier frame.
    nav->view()->setNeedsLayout();
    settle();
    EXPECT_EQ(root->view()->frame(), belowBar) << "a layout pass follows a changed choice";
    nav->setNavigationBarHidden(true, false);
    nav->view()->setNeedsLayout();
    settle();
    EXPECT_EQ(root->view()->frame(), full) << "without a bar the screen fills the navigation view";
}

// A bar that draws itself higher by a transform of its own keeps its place for the screens: a screen below
// it begins where the bar is laid out to end, not where it is drawn to end.
TEST_F(Controllers, AScreenBelowABarThatMovesItselfBeginsWhereTheBarIsLaidOut) {
    struct RaisedBar : UINavigationBar {
        using UINavigationBar::UINavigationBar;
        void didInit() override {
            // The base set-up runs first, and the transform is applied to the finished bar.
            UINavigationBar::didInit();
            setTransform(CGAffineTransform::makeTranslation(0, -3));
        }
    };
    auto below = make<Screen>("below", log);
    below->edgesForExtendedLayout = UIRectEdgeNone;
    auto raised =
        make<UINavigationController>(UINavigationController::navigationBarClass<RaisedBar>(), below);
    window->setRootViewController(raised);
    window->layoutIfNeeded();
    // The frame includes the transform, so it reads 20 - 3 = 17 and the bar is drawn to end at 61.
    // The screen must still begin at 20 + 44 = 64, or it would slide up under the bar by 3.
    EXPECT_EQ(raised->navigationBar()->frame(), (CGRect{0, 17, 375, 44}));
    EXPECT_EQ(below->view()->frame(), (CGRect{0, 64, 375, 603})) << screen();
}

// A screen that hides the bar while it shows (a full-screen player), pushed over one that lies below
// the bar: when it goes, the screen put back lies below the bar again, not under it.
TEST_F(Controllers, AScreenPutBackAfterOneThatHidTheBarLiesBelowTheBar) {
    struct BarHiding : Screen {
        using Screen::Screen;
        // These overrides replace the logging ones, so this screen adds no appearance lines. Both
        // reach the bar through navigationController(), which must still be set when
        // viewWillDisappear is sent during the pop.
        void viewWillAppear(bool) override { navigationController()->setNavigationBarHidden(true, false); }
        void viewWillDisappear(bool) override {
            navigationController()->setNavigationBarHidden(false, false);
        }
    };
    const CGRect full{0, 0, 375, 667}, belowBar{0, 64, 375, 603};
    root->edgesForExtendedLayout = UIRectEdgeNone;
    // Lets the changed edge choice take effect before the first push.
    Foundation::RunLoop::main().runUntilIdle();
    for (bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "animated" : "at once");
        auto player = make<BarHiding>("player", log);
        nav->pushViewController(player, animated);
        Foundation::RunLoop::main().advance(UINavigationController::transitionDuration);
        Foundation::RunLoop::main().runUntilIdle();
        EXPECT_EQ(player->view()->frame(), full) << "without the bar the player fills the navigation view";
        nav->popViewController(animated);
        Foundation::RunLoop::main().advance(UINavigationController::transitionDuration);
        Foundation::RunLoop::main().runUntilIdle();
        EXPECT_FALSE(nav->navigationBar()->isHidden());
        // The bar comes back only while the pop is under way. A frame worked out for root with the
        // bar still hidden would be the full one, so it has to be laid out again once the bar
        // shows.
        EXPECT_EQ(root->view()->frame(), belowBar) << screen();
    }
}

TEST_F(Controllers, RotatingTheScreenRelaysOutTheWindow) {
    int layouts = 0;
    struct Counting : Screen {
        using Screen::Screen;
        int* layouts = nullptr;
        void viewDidLayoutSubviews() override { ++*layouts; }
    };
    auto counting = make<Counting>("c", log);
    // Set before the push, because viewDidLayoutSubviews writes through this pointer and it starts
    // out null.
    counting->layouts = &layouts;
    nav->pushViewController(counting, false);
    Foundation::RunLoop::main().runUntilIdle();
    // Drops the layouts caused by the push, so that only those after the rotation count.
    layouts = 0;
    UIScreen::main().rotate();
    Foundation::RunLoop::main().runUntilIdle();
    EXPECT_EQ(window->frame(), (CGRect{0, 0, 667, 375}));
    EXPECT_EQ(counting->view()->frame(), (CGRect{0, 0, 667, 375})) << screen();
    // At least one pass is required; the exact number is left open, since several passes may lead
    // to the same frames.
    EXPECT_GE(layouts, 1);
}

TEST_F(Controllers, RemoteControlEventsTravelUpFromTheFirstResponder) {
    struct Player : Screen {
        using Screen::Screen;
        bool canBecomeFirstResponder() const override { return true; }
        void remoteControlReceived(const UIEvent& e) override {
            subtypes.push_back(static_cast<int>(e.subtype()));
        }
        std::vector<int> subtypes;
    };
    auto player = make<Player>("player", log);
    nav->pushViewController(player, false);
    ASSERT_TRUE(player->becomeFirstResponder());
    // Without this request the application does not deliver remote control events at all.
    UIApplication::shared().beginReceivingRemoteControlEvents();
    UIApplication::shared().simulateRemoteControlEvent(UIEventSubtype::remoteControlPause);
    // 101 is the raw value of remoteControlPause in UIKit, so this also pins the numbering of the
    // enum.
    EXPECT_EQ(player->subtypes, std::vector<int>{101});
}

TEST_F(Controllers, EdgePanPopsOnlyWhenThereIsSomethingToPopAndTheDelegateAgrees) {
    auto detail = make<Screen>("detail", log);
    // With root alone on the stack the edge pan has nothing to pop and must leave the stack as it
    // is.
    TouchInjector::pan(CGPoint{5, 300}, {{50, 0}, {200, 0}});
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    nav->pushViewController(detail, false);
    struct Gate : UIGestureRecognizerDelegate {
        // Refuses at first, so the same pan that fails now can succeed later with nothing changed
        // but this flag.
        bool allow = false;
        bool gestureRecognizerShouldBegin(UIGestureRecognizer&) override { return allow; }
    };
    auto gate = std::make_shared<Gate>();
    nav->interactivePopGestureRecognizer()->setDelegate(gate);
    TouchInjector::pan(CGPoint{5, 300}, {{50, 0}, {200, 0}});
    EXPECT_EQ(nav->topViewController(), detail);
    gate->allow = true;
    // The gate is open here, so only the starting point, 100 from the left edge, keeps the pan
    // from popping.
    TouchInjector::pan(CGPoint{100, 300}, {{200, 0}});
    EXPECT_EQ(nav->topViewController(), detail) << "away from the edge";
    TouchInjector::pan(CGPoint{5, 300}, {{50, 0}, {200, 0}});
    Foundation::RunLoop::main().advance(1);
    EXPECT_EQ(nav->topViewController(), root) << screen();
}

TEST_F(Controllers, ChildrenWhoseViewsAreShownShareTheParentsAppearance) {
    auto page = make<Screen>("page", log), offscreen = make<Screen>("offscreen", log);
    auto pager = make<Screen>("pager", log);
    // The order for showing a child: add it to the parent, add its view, then tell it that the
    // move is done. Asking the pager for its view here also loads it before the push.
    pager->addChild(page);
    pager->view()->addSubview(page->view());
    page->didMoveToParent(pager);
    pager->addChild(offscreen);  // its view is never added
    take();
    nav->pushViewController(pager, false);
    // The child gets each callback straight after its parent. The second child gets none, as its
    // view was never put in the pager's.
    EXPECT_EQ(take(), (Lines{"root.willDisappear", "pager.willAppear", "page.willAppear", "root.didDisappear",
                             "pager.didAppear", "page.didAppear"}));
    EXPECT_EQ(page->parent(), pager);
    EXPECT_EQ(page->navigationController(), nav);
    EXPECT_FALSE(offscreen->isViewLoaded()) << "pages load their views when visited";
    page->removeFromParent();
    EXPECT_EQ(pager->children().size(), 1u);
}
