/*
 * Checks how views keep their geometry, tree, layout and touch handling consistent, by building
 * small trees by hand and comparing exact numbers. Geometry tests read back frame, bounds and
 * centre after changing one of them, since each follows from the others and the transform. Layout
 * is marked first and done later, so the layout tests either drain the main run loop or force the
 * pass with layoutIfNeeded before they look. Hit testing and the text dump then read the finished
 * tree from the top down.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/RunLoop.h"
#include "uikit/NSLayoutConstraint.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UIView.h"
#include "uikit/UIWindow.h"

using namespace UIKit;

namespace {

class CountingView : public UIView {
  public:
    using UIView::UIView;
    std::string className() const override { return "CountingView"; }
    void layoutSubviews() override {
        ++layouts;
        order->push_back(tag());
    }
    int layouts = 0;
    // Held by shared pointer so that a test can point two views at one list and read the order of
    // their passes across both. Each view starts with a list of its own, so layoutSubviews can
    // append without a check.
    std::shared_ptr<std::vector<long>> order = std::make_shared<std::vector<long>>();
};

}  // namespace

TEST(ViewGeometry, FrameCentreAndBoundsFollowEachOther) {
    auto v = make<UIView>(CGRect{10, 20, 100, 50});
    // The centre is the origin plus half the size: 10 + 100 / 2 = 60 and 20 + 50 / 2 = 45.
    EXPECT_EQ(v->center(), (CGPoint{60, 45}));
    EXPECT_EQ(v->bounds(), (CGRect{0, 0, 100, 50}));
    v->setCenter({0, 0});
    EXPECT_EQ(v->frame(), (CGRect{-50, -25, 100, 50}));
    v->setBounds({5, 5, 40, 10});
    // Setting the bounds resizes about the centre, which stays at (0, 0): the origin becomes -40 /
    // 2 = -20 and -10 / 2 = -5. The bounds origin (5, 5) shifts the view's content, not its own
    // frame.
    EXPECT_EQ(v->frame(), (CGRect{-20, -5, 40, 10}));
}

TEST(ViewGeometry, TransformedFrameIsTheBoundingBoxWhenReadAndSet) {
    auto v = make<UIView>(CGRect{0, 0, 100, 40});
    v->setTransform(CGAffineTransform::makeScale(2, 0.5));
    // The scale works about the centre (50, 20): the width doubles to 200 and the height halves to
    // 20, so the origin is 50 - 100 = -50 and 20 - 10 = 10. The bounds keep the unscaled size.
    EXPECT_EQ(v->frame(), (CGRect{-50, 10, 200, 20}));
    EXPECT_EQ(v->bounds().size, (CGSize{100, 40}));
    v->setFrame({0, 0, 100, 100});
    // Setting a frame under a transform goes through the inverse scale: 100 / 2 = 50 wide and 100
    // / 0.5 = 200 high.
    EXPECT_EQ(v->bounds().size, (CGSize{50, 200}));
    EXPECT_EQ(v->center(), (CGPoint{50, 50}));
    v->setTransform(CGAffineTransform::identity());
    // Without the transform the same centre and bounds give 50 - 25 = 25 and 50 - 100 = -50.
    EXPECT_EQ(v->frame(), (CGRect{25, -50, 50, 200}));
}

TEST(ViewGeometry, ConvertsPointsThroughOffsetsBoundsOriginsAndTransforms) {
    auto root = make<UIView>(CGRect{0, 0, 320, 480});
    auto a = make<UIView>(CGRect{10, 20, 100, 100});
    auto b = make<UIView>(CGRect{5, 5, 50, 50});
    root->addSubview(a);
    a->addSubview(b);
    // A null target converts up to the top of the tree: 1 + 5 + 10 = 16 across and 1 + 5 + 20 = 26
    // down.
    EXPECT_EQ(b->convertPointTo({1, 1}, nullptr), (CGPoint{16, 26}));
    EXPECT_EQ(root->convertPointTo({16, 26}, b), (CGPoint{1, 1}));
    a->setBounds({0, 10, 100, 100});  // scrolled by 10
    // The superview's bounds origin is subtracted on the way up, so y drops from 26 to 16 while
    // b's frame is unchanged.
    EXPECT_EQ(b->convertPointTo({1, 1}, nullptr), (CGPoint{16, 16}));
    b->setTransform(CGAffineTransform::makeScale(2, 2));
    // b's centre stays at (30, 30) in a; (0, 0) of b is 25 points up and left of it at scale 2.
    EXPECT_EQ(b->convertPointTo({0, 0}, a), (CGPoint{-20, -20}));
    // The way back has to undo the scale about the centre: (-20 - 30) / 2 + 25 = 0.
    EXPECT_EQ(b->convertPointFrom({-20, -20}, a), (CGPoint{0, 0}));
}

TEST(ViewHierarchy, AddingReparentsAndReordersAndTagsAreFound) {
    auto p1 = make<UIView>(), p2 = make<UIView>();
    auto a = make<UIView>(), b = make<UIView>(), c = make<UIView>();
    p1->addSubview(a);
    p1->addSubview(b);
    p1->addSubview(c);
    p1->addSubview(a);  // own subview: to the front
    EXPECT_EQ(p1->subviews(), (std::vector<std::shared_ptr<UIView>>{b, c, a}));
    // This turns b, c, a into a, b, c; placing b above c then gives a, c, b.
    p1->sendSubviewToBack(a);
    p1->insertSubviewAbove(b, c);
    EXPECT_EQ(p1->subviews(), (std::vector<std::shared_ptr<UIView>>{a, c, b}));
    // Adding to a new parent also takes the view out of the old one, which keeps a and b.
    p2->addSubview(c);
    EXPECT_EQ(c->superview(), p2);
    EXPECT_EQ(p1->subviews().size(), 2u);
    b->setTag(7);
    EXPECT_EQ(p1->viewWithTag(7), b);
    EXPECT_EQ(p1->viewWithTag(8), nullptr);
    p1->addSubview(p1);  // a view cannot contain itself
    b->addSubview(p1);   // nor an ancestor
    // Had either call gone through, p1 would have itself or b as its superview and the tree would
    // hold a cycle.
    EXPECT_EQ(p1->superview(), nullptr);
}

TEST(ViewLayout, MarkedViewsAreLaidOutOnceWhenTheQueueDrainsParentsFirst) {
    auto parent = make<CountingView>(CGRect{0, 0, 100, 100});
    auto child = make<CountingView>(CGRect{0, 0, 10, 10});
    parent->setTag(1);
    child->setTag(2);
    child->order = parent->order;
    parent->addSubview(child);
    // Runs whatever building the tree may have queued, so that after the clear the list holds just
    // the passes caused below.
    Foundation::RunLoop::main().runUntilIdle();
    parent->order->clear();

    // The child is marked before the parent and the parent twice, yet the list expected after the
    // drain is 1, 2: order follows the tree, not the calls, and repeated marks fold into one pass.
    child->setNeedsLayout();
    parent->setNeedsLayout();
    parent->setNeedsLayout();
    EXPECT_TRUE(parent->order->empty());
    Foundation::RunLoop::main().runUntilIdle();
    EXPECT_EQ(*parent->order, (std::vector<long>{1, 2}));

    parent->order->clear();
    parent->setFrame({0, 0, 100, 100});  // same size: nothing to do
    Foundation::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(parent->order->empty());
    parent->setFrame({0, 0, 120, 100});
    parent->layoutIfNeeded();
    // The child has no autoresizing mask set, so the parent's new width leaves its size alone and
    // its tag is absent.
    EXPECT_EQ(*parent->order, (std::vector<long>{1}));
    Foundation::RunLoop::main().runUntilIdle();
    EXPECT_EQ(parent->layouts, 2);
}

TEST(ViewLayout, AutoresizingAndPinnedEdgesFollowTheSuperview) {
    auto parent = make<UIView>(CGRect{0, 0, 300, 200});
    auto stretchy = make<UIView>(CGRect{10, 10, 280, 180});
    stretchy->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    auto pinned = make<UIView>(CGRect{0, 0, 1, 1});
    parent->addSubview(stretchy);
    parent->addSubview(pinned);
    // These insets shrink the area that the pinned view fills, at the top by 20 and at the bottom
    // by 34.
    parent->setSafeAreaInsets(UIEdgeInsets{20, 0, 34, 0});
    NSLayoutConstraint::pinEdgesToSuperview(pinned, true);
    // The constraint is made but not activated here, so the height expected below comes from the
    // pinned edges and not from this 50.
    auto height = pinned->heightAnchor().constraint(50);
    height->setIdentifier("pinnedHeight");
    parent->setFrame({0, 0, 400, 300});
    parent->layoutIfNeeded();
    // The parent grows by 100 each way, and flexible width and height take up all of it: 280 + 100
    // = 380 and 180 + 100 = 280, with the margins of 10 kept.
    EXPECT_EQ(stretchy->frame(), (CGRect{10, 10, 380, 280}));
    // The top is the inset 20 and the height is 300 - 20 - 34 = 246.
    EXPECT_EQ(pinned->frame(), (CGRect{0, 20, 400, 246}));
    EXPECT_NE(parent->constraints().size(), 0u);
    EXPECT_FALSE(parent->constraintWithIdentifier("missing"));
}

TEST(ViewHitTest, DeepestVisibleInteractiveViewWinsAndEdgesAreHalfOpen) {
    auto root = make<UIView>(CGRect{0, 0, 200, 200});
    auto back = make<UIView>(CGRect{0, 0, 100, 100});
    auto front = make<UIView>(CGRect{50, 50, 100, 100});
    auto inner = make<UIView>(CGRect{0, 0, 10, 10});
    root->addSubview(back);
    root->addSubview(front);
    front->addSubview(inner);

    struct Case {
        const char* what;
        CGPoint point;
        std::shared_ptr<UIView> expected;
    };
    // In root's coordinates front covers 50 up to 150 and inner 50 up to 60, the upper edge
    // excluded. So x = 55 is inside inner, while x = 60 already belongs to front.
    std::vector<Case> cases = {
        {"only back", {10, 10}, back},
        {"overlap goes to the later sibling", {60, 60}, front},
        {"deepest", {55, 55}, inner},
        {"max edge of inner is outside it", {60, 55}, front},
        {"outside every subview", {190, 10}, root},
        {"outside the root", {200, 10}, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(root->hitTest(c.point, nullptr), c.expected) << c.what;

    struct Skip {
        const char* what;
        std::function<void()> apply;
        std::function<void()> undo;
    };
    // Each entry takes front out of hit testing in one way and puts it back, so the entries do not
    // add up. With front skipped, (60, 60) falls through to back beneath it. Alpha 0.009 lies just
    // under the limit of 0.01 checked afterwards.
    std::vector<Skip> skips = {
        {"hidden", [&] { front->setHidden(true); }, [&] { front->setHidden(false); }},
        {"nearly transparent", [&] { front->setAlpha(0.009); }, [&] { front->setAlpha(1); }},
        {"interaction off", [&] { front->setUserInteractionEnabled(false); },
         [&] { front->setUserInteractionEnabled(true); }},
    };
    for (const auto& s : skips) {
        s.apply();
        EXPECT_EQ(root->hitTest({60, 60}, nullptr), back) << s.what;
        s.undo();
    }
    front->setAlpha(0.01);
    EXPECT_EQ(root->hitTest({60, 60}, nullptr), front) << "alpha 0.01 still takes touches";
    // A label takes no touches by default.
    auto label = make<UILabel>(CGRect{0, 0, 50, 50});
    // The label covers (70, 70), as it spans 50 up to 100 in root, so the touch has to pass
    // through it to front.
    front->addSubview(label);
    EXPECT_EQ(root->hitTest({70, 70}, nullptr), front);
}

TEST(ViewDump, ShowsClassFrameStateAndText) {
    auto window = make<UIWindow>(CGRect{0, 0, 320, 480});
    auto panel = make<UIView>(CGRect{0, 0, 320, 100});
    panel->setAlpha(0.5);
    auto title = make<UILabel>(CGRect{10, 10, 200, 21});
    title->setText("Bài hát mới");
    auto hidden = make<UIView>(CGRect{0, 0, 1, 1});
    hidden->setHidden(true);
    hidden->setTag(3);
    window->addSubview(panel);
    panel->addSubview(title);
    panel->addSubview(hidden);
    // Each level is indented by two spaces, and alpha, hidden and tag are printed where they
    // differ from their defaults.
    EXPECT_EQ(window->dump(),
              "UIWindow (0, 0, 320, 480)\n"
              "  UIView (0, 0, 320, 100) alpha=0.5\n"
              "    UILabel (10, 10, 200, 21) \"Bài hát mới\"\n"
              "    UIView (0, 0, 1, 1) hidden tag=3\n");

    // Content moved within the panel (as a scroll view's offset moves it) changes the dump too.
    panel->setBounds({{0, 80}, panel->bounds().size});
    EXPECT_EQ(window->dump(),
              "UIWindow (0, 0, 320, 480)\n"
              "  UIView (0, 0, 320, 100) origin (0, 80) alpha=0.5\n"
              "    UILabel (10, 10, 200, 21) \"Bài hát mới\"\n"
              "    UIView (0, 0, 1, 1) hidden tag=3\n");
}

TEST(ViewConstruction, SettersWorkInsideConstructorsAndAnimationBlocks) {
    // Subclass constructors run before the view is shared: setters must not need it.
    struct Configured : UIView {
        Configured() {
            setFrame({0, 0, 10, 10});
            setHidden(true);
            setAlpha(0.5);
        }
    };
    std::shared_ptr<Configured> v;
    // The view is built inside the block, so its setters run both before a shared pointer owns it
    // and while an animation is being set up.
    UIView::animate(0.2, [&] { v = make<Configured>(); });
    EXPECT_TRUE(v->isHidden());
    EXPECT_FALSE(v->window());
    EXPECT_EQ(v->layer()->opacity(), 0.5f) << "the layer is made afterwards and mirrors the view";
}
