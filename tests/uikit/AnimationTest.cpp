/*
 * Drives view animations on the main run loop's simulated clock, so that no test waits for real
 * time. An animation block runs at once and changes the model values; the shared recorder keeps
 * what changed, and completions fire as the loop is advanced. Tests that count records exactly
 * need the recorder to start empty.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/RunLoop.h"
#include "uikit/UIView.h"
#include "uikit/UIViewAnimation.h"

using namespace UIKit;

TEST(Animation, ModelValuesChangeAtOnceAndTheCompletionFollowsDelayPlusDuration) {
    auto view = make<UIView>(CGRect{0, 0, 100, 100});
    std::vector<bool> finished;
    UIView::animate(
        0.3, 0.1, UIViewAnimationOptionCurveEaseOut, [&] { view->setAlpha(0); },
        [&](bool f) { finished.push_back(f); });
    EXPECT_EQ(view->alpha(), 0);
    EXPECT_TRUE(view->isAnimating());
    auto& loop = Foundation::RunLoop::main();
    // The completion is due at 0.1 + 0.3 = 0.4 s, so 0.399 must leave it pending and the last
    // 0.001 must fire it.
    loop.advance(0.399);
    EXPECT_TRUE(finished.empty());
    loop.advance(0.001);
    EXPECT_EQ(finished, std::vector<bool>{true});
    EXPECT_FALSE(view->isAnimating());
}

TEST(Animation, RecorderKeepsTimingSpringValuesAndOnlyChangedProperties) {
    auto view = make<UIView>(CGRect{0, 0, 100, 100});
    auto other = make<UIView>(CGRect{0, 0, 10, 10});
    auto& recorder = UIViewAnimationRecorder::shared();
    UIView::animateWithSpring(0.5, 0, 0.7, 0.2, UIViewAnimationOptionAllowUserInteraction, [&] {
        view->setFrame({0, 200, 100, 100});
        view->setFrame({0, 300, 100, 100});  // one change, from the first value to the last
        view->setAlpha(1);                   // unchanged: not recorded
        other->setBackgroundColor(UIColor::red());
    });
    ASSERT_EQ(recorder.records().size(), 1u);
    const auto& r = *recorder.last();
    EXPECT_EQ(r.kind, AnimationRecord::Kind::spring);
    EXPECT_EQ(r.duration, 0.5);
    EXPECT_EQ(r.damping, 0.7);
    EXPECT_EQ(r.velocity, 0.2);
    EXPECT_TRUE(r.allowsUserInteraction());
    // Two views changed one property each: the frame of one, set twice but merged, and the
    // background colour of the other.
    ASSERT_EQ(r.changes.size(), 2u);
    auto frame = r.change(view, "frame");
    ASSERT_TRUE(frame);
    EXPECT_EQ(std::get<CGRect>(frame->from), (CGRect{0, 0, 100, 100}));
    EXPECT_EQ(std::get<CGRect>(frame->to), (CGRect{0, 300, 100, 100}));
    EXPECT_FALSE(r.change(view, "alpha"));
    auto colour = r.change(other, "backgroundColor");
    ASSERT_TRUE(colour);
    // A view without a background colour has no earlier value, which the record holds as
    // monostate.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(colour->from));
    EXPECT_EQ(toString(colour->to), "#FF0000");
}

TEST(Animation, NestedCallsAreSeparateAndUnanimatedChangesAreNotRecorded) {
    auto a = make<UIView>(), b = make<UIView>();
    std::vector<int> order;
    UIView::animate(
        0.4,
        [&] {
            a->setAlpha(0.5);
            // The inner call opens a record of its own, so the change to b must not show up in the
            // outer record, which comes first in the list.
            UIView::animate(
                0.1, [&] { b->setAlpha(0.5); }, [&](bool) { order.push_back(2); });
            UIView::performWithoutAnimation([&] { b->setCenter({5, 5}); });
        },
        [&](bool) { order.push_back(1); });
    a->setAlpha(0.2);  // outside any block
    const auto& records = UIViewAnimationRecorder::shared().records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_TRUE(records[0].change(a, "alpha"));
    EXPECT_FALSE(records[0].change(b, "alpha"));
    EXPECT_FALSE(records[0].change(b, "center"));
    EXPECT_TRUE(records[1].change(b, "alpha"));
    // Both start together; the inner one ends at 0.1 s and the outer one at 0.4 s, hence 2 before
    // 1.
    Foundation::RunLoop::main().advance(1);
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
}

TEST(Animation, RecorderKeepsOnlyTheLatestRecords) {
    auto& recorder = UIViewAnimationRecorder::shared();
    recorder.setCapacity(4);
    auto view = make<UIView>();
    for (int i = 1; i <= 9; ++i)
        UIView::animate(0.1, [&] { view->setAlpha(i / 10.0); });
    ASSERT_LE(recorder.records().size(), 4u);
    // Nine animations went through four places, and the newest, 9 / 10.0, must be the one still
    // there.
    EXPECT_EQ(std::get<double>(recorder.last()->change(view, "alpha")->to), 0.9);
}
