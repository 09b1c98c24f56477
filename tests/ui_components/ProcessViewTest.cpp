#include "ui/ProcessView.h"

#include <gtest/gtest.h>

#include <functional>

#include "WindowFixture.h"
#include "hud/ToastManager.h"
#include "ui/Presenter.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UITouchInjection.h"

namespace lvt {
namespace {

using namespace UIKit;

class ProcessViewTest : public testing::WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        host = root->view();
        button = make<UIButton>(CGRect{0, 0, 375, 667});
        button->addAction([this](UIControl&, const UIEvent*) { ++taps; }, UIControlEventTouchUpInside);
        host->addSubview(button);
        overlay = std::make_shared<ProcessView>(host);
    }
    // The HUDs shown in the window (toasts above everything, loading indicators on the host).
    int hudsOnScreen() const { return hudsUnder(window); }
    static int hudsUnder(const std::shared_ptr<UIView>& view) {
        if (auto hud = std::dynamic_pointer_cast<HUD::HUDView>(view))
            return hud->state() == HUD::HUDView::State::visible ? 1 : 0;
        int n = 0;
        for (const auto& v : view->subviews())
            n += hudsUnder(v);
        return n;
    }

    // The text of the shared HUD while it is on screen (visible or fading out); empty otherwise.
    static std::string shownText() {
        auto hud = ProcessView::sharedHud();
        if (!hud || hud->state() == HUD::HUDView::State::hidden || !hud->superview())
            return "";
        if (auto label = std::dynamic_pointer_cast<UILabel>(hud->customView()))
            return label->text().value_or("");
        return hud->mode() == HUD::HUDMode::indeterminate ? "(loading)" : "";
    }

    std::shared_ptr<UIView> host;
    std::shared_ptr<UIButton> button;
    std::shared_ptr<ProcessView> overlay;
    int taps = 0;
};

TEST_F(ProcessViewTest, ShowsReplaceEachOtherAcrossInstances) {
    auto other = std::make_shared<ProcessView>(host);
    overlay->showLoading("Đang đồng bộ bài hát, xin vui lòng chờ ...!");
    auto loading = ProcessView::sharedHud();
    ASSERT_TRUE(loading);
    EXPECT_EQ(loading->label()->text(), "Đang đồng bộ bài hát, xin vui lòng chờ ...!");
    EXPECT_EQ(loading->mode(), HUD::HUDMode::indeterminate);
    other->showMessage("Đã lưu", false, 0, 2);
    EXPECT_EQ(hudsOnScreen(), 1);
    EXPECT_EQ(loading->state(), HUD::HUDView::State::hiding);
    auto toast = ProcessView::sharedHud();
    auto label = std::dynamic_pointer_cast<UILabel>(toast->customView());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Đã lưu");
    EXPECT_DOUBLE_EQ(label->font().pointSize(), 15);
    EXPECT_DOUBLE_EQ(toast->margin, 10);
    overlay->showMessage("Lần hai", false, 0, 2);
    EXPECT_EQ(hudsOnScreen(), 1);
    // A loading HUD replaced by another loading HUD goes at once.
    overlay->showLoading("");
    auto second = ProcessView::sharedHud();
    overlay->showLoading("");
    EXPECT_EQ(second->superview(), nullptr);
    EXPECT_EQ(hudsOnScreen(), 1);
    overlay->showMessage("Lần ba", false, 0, 2);
    settle(3);
    EXPECT_EQ(hudsOnScreen(), 0);
    EXPECT_EQ(host->subviews().size(), 1u);  // only the button: hidden HUDs leave their host
    overlay->hide();                         // nothing shown: nothing happens
    EXPECT_FALSE(ProcessView::sharedHud());
}

// What hiding the loading indicator takes down, whichever instance showed the last HUD.
TEST_F(ProcessViewTest, HidingTheLoadingIndicatorLeavesAMessage) {
    auto other = std::make_shared<ProcessView>(host);
    struct Case {
        const char* what;
        std::function<void()> show;
        bool hidden;
    } cases[] = {
        {"a loading indicator", [&] { other->showLoading(""); }, true},
        {"a message", [&] { other->showMessage("Đã xoá", false, 0, 2); }, false},
        {"a message with a task", [&] { other->showMessageTask("Đã xoá", false, 0, 2); }, false},
        {"a message over a loading indicator",
         [&] {
             other->showLoading("");
             other->showMessage("Đã xoá", false, 0, 2);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.show();
        auto shown = ProcessView::sharedHud();
        overlay->hideLoadingIndicator();
        EXPECT_EQ(ProcessView::sharedHud() == nullptr, c.hidden);
        EXPECT_EQ(shown->state() == HUD::HUDView::State::visible, !c.hidden);
        overlay->hide();
        settle(3);
    }
}

// Every kind of toast shown on a screen under the player (a full-screen screen presented over it) or
// under a sheet is drawn over them, at its host's place, and listed after them; a loading indicator
// stays on its screen.
TEST_F(ProcessViewTest, EveryToastIsDrawnAndListedAboveWhatIsPresented) {
    const std::string text = "Đã thêm bài hát vào danh sách tải";
    // A view of the screen, lower down, whose own overlay shows a toast at its centre.
    auto inner = make<UIView>(CGRect{0, 300, 375, 200});
    host->addSubview(inner);
    struct Source {
        const char* name;
        std::function<void()> show;
        // The toast's text as drawn, once shown.
        std::function<std::shared_ptr<UIView>()> label;
        CGPoint centre;  // in the window
    };
    const auto hudLabel = []() -> std::shared_ptr<UIView> { return ProcessView::sharedHud()->customView(); };
    const Source sources[] = {
        {"a message", [&] { overlay->showMessage(text, false, 0, 2); }, hudLabel, {187.5, 333.5}},
        {"a notice", [&] { overlay->showNotice(text, false, 0, 4); }, hudLabel, {187.5, 333.5}},
        {"a message with a task",
         [&] { overlay->showMessageTask(text, false, 0, 2); },
         hudLabel,
         {187.5, 333.5}},
        {"a view's own overlay",
         [&] { ProcessView(inner).showMessage(text, false, 0, 2); },
         hudLabel,
         {187.5, 400}},
        {"a toast",
         [&] { HUD::makeToast(host, text, 3, HUD::ToastPosition::center, "Thông báo"); },
         [&]() -> std::shared_ptr<UIView> {
             const auto toasts = HUD::ToastManager::shared().activeToasts(host);
             return toasts.empty() ? nullptr : toasts.front()->messageLabel();
         },
         {187.5, 333.5}},
    };
    struct Cover {
        const char* name;
        std::function<std::shared_ptr<UIViewController>()> present;
    };
    // Each carries a label read in the dump before the toast's.
    const auto marked = [](const std::shared_ptr<UIViewController>& screen) {
        auto mark = make<UILabel>(CGRect{20, 20, 200, 30});
        mark->setText("Màn trên");
        screen->view()->addSubview(mark);
        return screen;
    };
    const Cover covers[] = {
        {"the player",
         [&] {
             auto player = marked(make<UIViewController>());
             player->view()->setBackgroundColor(UIColor::red());
             root->present(player, false);
             return player;
         }},
        {"a sheet",
         [&] {
             auto sheet = marked(make<UIViewController>());
             sheet->view()->setBackgroundColor(UIColor::blue());
             Presenter::bottomSheet(500)->presentViewController(root, sheet, false);
             return sheet;
         }},
    };
    for (const auto& cover : covers) {
        for (const auto& source : sources) {
            SCOPED_TRACE(std::string(source.name) + " under " + cover.name);
            auto shown = cover.present();
            settle(0.5);
            source.show();
            settle(0.5);
            auto label = source.label();
            ASSERT_TRUE(label);
            const CGRect at = label->convertRectTo(label->bounds(), nullptr);
            EXPECT_NEAR(at.midX(), source.centre.x, 1);
            EXPECT_NEAR(at.midY(), source.centre.y, 30);
            // The text is white on the toast's dark box: drawn over the cover (red, or blue under the
            // sheet's dimming), it shows white.
            window->layoutIfNeeded();
            const auto picture = window->snapshot(2);
            int white = 0;
            for (int y = static_cast<int>(2 * at.minY()); y < static_cast<int>(2 * at.maxY()); ++y)
                for (int x = static_cast<int>(2 * at.minX()); x < static_cast<int>(2 * at.maxX()); ++x) {
                    const auto p = picture->pixel(x, y);
                    white += p.red > 0.9 && p.green > 0.9 && p.blue > 0.9 ? 1 : 0;
                }
            EXPECT_GT(white, 50) << "the toast's text drawn over " << cover.name;
            const auto dump = window->dump();
            EXPECT_GT(dump.find(text), dump.find("Màn trên")) << dump;
            shown->dismiss(false);
            settle(5);
            HUD::hideAllToasts(host);
            settle(1);
        }
    }
    auto player = covers[0].present();
    overlay->showLoading("");
    EXPECT_EQ(ProcessView::sharedHud()->superview(), host) << "a loading indicator stays on its screen";
    overlay->hide();
    player->dismiss(false);
}

TEST_F(ProcessViewTest, HideForgetsTheHud) {
    overlay->showLoading("");
    auto hud = ProcessView::sharedHud();
    overlay->hide();
    EXPECT_FALSE(ProcessView::sharedHud());
    EXPECT_EQ(hud->state(), HUD::HUDView::State::hiding);
    settle();
    EXPECT_EQ(hud->superview(), nullptr);
}

TEST_F(ProcessViewTest, OffsetsByKind) {
    struct Case {
        int kind;
        bool task;
        CGFloat y;
    };
    for (const Case& c : {Case{0, false, 0}, Case{1, false, 0}, Case{2, false, 250}, Case{0, true, 0},
                          Case{1, true, 10}, Case{2, true, 250}}) {
        SCOPED_TRACE(c.kind);
        if (c.task)
            overlay->showMessageTask("x", false, c.kind, 2);
        else
            overlay->showMessage("x", false, c.kind, 2);
        EXPECT_EQ(ProcessView::sharedHud()->offset, (CGPoint{0, c.y}));
    }
}

TEST_F(ProcessViewTest, TouchBlockingFollowsTheFlag) {
    overlay->showMessage("Kiểm tra kết nối", false, 0, 2);
    settle(0.5);
    TouchInjector::tap(CGPoint{187, 333});
    EXPECT_EQ(taps, 1);
    overlay->showMessage("Kiểm tra kết nối", true, 0, 2);
    settle(0.5);
    TouchInjector::tap(CGPoint{187, 333});
    EXPECT_EQ(taps, 1);
}

// Whether a HUD or a toast, shown or fading, is anywhere in the window.
bool toastInWindow(const std::shared_ptr<UIView>& view) {
    if (std::dynamic_pointer_cast<HUD::HUDView>(view) || std::dynamic_pointer_cast<HUD::ToastView>(view))
        return true;
    for (const auto& v : view->subviews())
        if (toastInWindow(v))
            return true;
    return false;
}

// What a touch at the screen's middle reaches is no toast.
bool middleIsNoToast(const std::shared_ptr<UIWindow>& window) {
    for (auto v = window->hitTest({187.5, 333.5}, nullptr); v; v = v->superview())
        if (std::dynamic_pointer_cast<HUD::HUDView>(v) || std::dynamic_pointer_cast<HUD::ToastView>(v))
            return false;
    return true;
}

// A toast goes at once with the view that showed it, whichever way that view leaves the window within
// the toast's time (a screen sliding away takes it as the slide starts), and never comes back: its task
// completes, and what waited behind a notice shows.
TEST_F(ProcessViewTest, AToastGoesAtOnceWithItsHost) {
    struct Source {
        const char* name;
        std::function<void(const std::shared_ptr<UIView>&)> show;
    };
    Tasks::Task<bool> task;
    const Source sources[] = {
        {"a message", [](const auto& on) { ProcessView(on).showMessage("Đã xoá", true, 0, 3); }},
        {"a notice",
         [this](const auto& on) {
             ProcessView(on).showNotice("Bộ nhớ đã đầy", false, 0, 4);
             overlay->showMessage("Sau thông báo", false, 0, 2);  // waits for the notice
         }},
        {"a message with a task",
         [&task](const auto& on) { task = ProcessView(on).showMessageTask("Có lỗi", true, 0, 4); }},
        {"a toast",
         [](const auto& on) {
             HUD::makeToast(on, "Đã thêm", 3, HUD::ToastPosition::center, "Thông báo");
             HUD::makeToast(on, "Lần hai", 3);  // queued behind it
         }},
    };
    struct Way {
        const char* name;
        // The host, in the window.
        std::function<std::shared_ptr<UIView>()> open;
        std::function<void()> leave;
    };
    std::shared_ptr<UIView> released;
    std::shared_ptr<UINavigationController> navigation;
    std::shared_ptr<UIViewController> sheet;
    const auto pushed = [&] {
        navigation = make<UINavigationController>(make<UIViewController>());
        root->present(navigation, false);
        auto screen = make<UIViewController>();
        navigation->pushViewController(screen, false);
        return screen->view();
    };
    const auto sheetUp = [&] {
        sheet = make<UIViewController>();
        Presenter::bottomSheet(500)->presentViewController(root, sheet, false);
        settle(0.5);
        return sheet->view();
    };
    const Way ways[] = {
        {"a view released",
         [&] {
             released = make<UIView>(CGRect{0, 100, 375, 400});
             host->addSubview(released);
             return released;
         },
         [&] {
             released->removeFromSuperview();
             released.reset();
         }},
        {"a screen popped", pushed, [&] { navigation->popViewController(false); }},
        {"a screen popped with its slide", pushed, [&] { navigation->popViewController(true); }},
        {"a sheet dismissed", sheetUp, [&] { sheet->dismiss(false); }},
        {"a sheet dismissed with its slide", sheetUp, [&] { sheet->dismiss(true); }},
    };
    for (const auto& way : ways) {
        for (const auto& source : sources) {
            SCOPED_TRACE(std::string(source.name) + ", " + way.name);
            source.show(way.open());
            settle(0.5);
            ASSERT_TRUE(toastInWindow(window));
            way.leave();
            settle(0.01);  // the moment it leaves, before any slide has gone far
            // Only what waited for the notice, on a screen still there.
            EXPECT_FALSE(toastInWindow(window) && shownText() != "Sau thông báo") << window->dump();
            EXPECT_TRUE(middleIsNoToast(window));
            if (std::string(source.name) == "a message with a task") {
                EXPECT_TRUE(task.isSucceeded());
            }
            overlay->hide();
            settle(10);
            EXPECT_FALSE(toastInWindow(window)) << window->dump();
            EXPECT_TRUE(middleIsNoToast(window));
            if (navigation) {
                root->dismiss(false);
                navigation.reset();
            }
            settle(1);
        }
    }
}

// A toast lets a touch through to what lies under it: all of them when it takes no touch, and those not
// meant for its host when it takes touches (a sheet over its screen); a loading indicator blocks its
// screen.
TEST_F(ProcessViewTest, ATouchUnderAToastReachesWhatLiesUnderIt) {
    HUD::makeToast(host, "Đã thêm bài hát vào danh sách tải", 3, HUD::ToastPosition::center, "Thông báo");
    settle(0.5);
    ASSERT_FALSE(HUD::ToastManager::shared().activeToasts(host).empty());
    TouchInjector::tap(CGPoint{187.5, 333.5});
    EXPECT_EQ(taps, 1) << "a toast";
    settle(5);

    auto sheet = make<UIViewController>();
    int sheetTaps = 0;
    auto sheetButton = make<UIButton>(CGRect{0, 0, 375, 500});
    sheetButton->addAction([&](UIControl&, const UIEvent*) { ++sheetTaps; }, UIControlEventTouchUpInside);
    sheet->view()->addSubview(sheetButton);
    Presenter::bottomSheet(500)->presentViewController(root, sheet, false);
    settle(0.5);
    overlay->showMessage("Kiểm tra kết nối", true, 0, 2);
    settle(0.5);
    TouchInjector::tap(CGPoint{187.5, 333.5});
    EXPECT_EQ(sheetTaps, 1) << "a toast taking its screen's touches, over the sheet";
    sheet->dismiss(false);
    settle(3);

    overlay->showLoading("");
    settle(0.5);
    TouchInjector::tap(CGPoint{187.5, 333.5});
    EXPECT_EQ(taps, 1) << "a loading indicator";
    overlay->hide();
    settle(1);
    TouchInjector::tap(CGPoint{187.5, 333.5});
    EXPECT_EQ(taps, 2);
}

TEST_F(ProcessViewTest, MessageTaskCompletesWhenItsOwnToastHasGone) {
    auto task = overlay->showMessageTask("Có lỗi trong quá trình lấy dữ liệu", true, 0, 4);
    settle(3.9);
    EXPECT_FALSE(task.isCompleted());
    settle(0.5);
    ASSERT_TRUE(task.isSucceeded());
    EXPECT_TRUE(task.result());
}

TEST_F(ProcessViewTest, NewerTaskCancelsThePendingOneAndOtherToastsDoNotCompleteIt) {
    auto first = overlay->showMessageTask("một", true, 0, 4);
    auto second = overlay->showMessageTask("hai", true, 0, 4);
    EXPECT_TRUE(first.isCancelled());
    // The first toast's hiding ends now; a plain toast replaces the second one's later.
    settle(1);
    EXPECT_FALSE(second.isCompleted());
    overlay->showMessage("ba", false, 0, 2);
    settle(1);
    // The replaced toast of the second call has gone.
    ASSERT_TRUE(second.isSucceeded());
    auto third = overlay->showMessageTask("bốn", true, 0, 4);
    overlay->showLoading("");  // loading HUDs complete nothing themselves
    settle(10);
    EXPECT_TRUE(third.isSucceeded());
}

// The full disk is told once: whatever the screens ask for next cannot cover it before it can be read.
TEST_F(ProcessViewTest, ANoticeStaysItsWholeTimeAndTheLatestAskFollowsIt) {
    auto other = std::make_shared<ProcessView>(host);
    overlay->showNotice("Bộ nhớ đã đầy", false, 0, 4);
    auto notice = ProcessView::sharedHud();
    settle(0.5);
    other->showMessage("Đã thêm bài hát vào danh sách tải", false, 0, 2);
    EXPECT_EQ(shownText(), "Bộ nhớ đã đầy");
    other->showLoading("");
    other->hideLoadingIndicator();  // drops the waiting indicator only
    other->showLoading("");
    other->hide();  // drops what waits, leaves the notice
    EXPECT_EQ(notice->state(), HUD::HUDView::State::visible);
    other->showMessage("Lần một", false, 0, 2);
    other->showMessage("Lần hai", false, 0, 2);  // replaces the one waiting, as it would a shown one
    EXPECT_EQ(ProcessView::sharedHud(), notice);
    EXPECT_EQ(hudsOnScreen(), 1);

    settle(3.4);  // 3.9 s
    EXPECT_EQ(shownText(), "Bộ nhớ đã đầy");
    EXPECT_EQ(notice->state(), HUD::HUDView::State::visible);
    settle(0.2);  // fading out
    EXPECT_EQ(notice->state(), HUD::HUDView::State::hiding);
    EXPECT_EQ(shownText(), "Bộ nhớ đã đầy");
    settle(0.3);  // gone: the latest ask comes, for its own whole time
    EXPECT_EQ(notice->superview(), nullptr);
    EXPECT_EQ(shownText(), "Lần hai");
    EXPECT_EQ(hudsOnScreen(), 1);
    settle(1.8);
    EXPECT_EQ(shownText(), "Lần hai");
    settle(0.5);
    EXPECT_EQ(shownText(), "");
    EXPECT_EQ(host->subviews().size(), 1u);  // only the button

    // With no notice left, toasts replace each other at once again.
    overlay->showMessage("ba", false, 0, 2);
    overlay->showMessage("bốn", false, 0, 2);
    EXPECT_EQ(shownText(), "bốn");
}

TEST_F(ProcessViewTest, ANoticeAskedDuringANoticeKeepsItsPlace) {
    overlay->showNotice("một", false, 0, 4);
    settle(1);
    overlay->showNotice("hai", false, 0, 4);
    overlay->showMessage("ba", false, 0, 2);  // after the second notice, which it cannot drop
    overlay->hide();                          // drops "ba" only
    overlay->showMessage("bốn", false, 0, 2);
    settle(3.5);  // the first has gone (4.3 s)
    EXPECT_EQ(shownText(), "hai");
    settle(3.9);
    EXPECT_EQ(shownText(), "hai");
    settle(0.5);  // the second has gone (8.6 s)
    EXPECT_EQ(shownText(), "bốn");
    settle(3);
    EXPECT_EQ(shownText(), "");
}

TEST_F(ProcessViewTest, AMessageTaskWaitingForANoticeEndsWithItsOwnToast) {
    overlay->showNotice("Bộ nhớ đã đầy", false, 0, 4);
    auto first = overlay->showMessageTask("một", true, 0, 2);
    auto second = overlay->showMessageTask("hai", true, 0, 2);
    EXPECT_TRUE(first.isCancelled()) << "a newer task cancels it, as without a notice";
    EXPECT_FALSE(second.isCompleted());
    overlay->showMessage("ba", false, 0, 2);
    ASSERT_TRUE(second.isSucceeded()) << "dropped while waiting: its toast has gone unshown";
    auto shown = overlay->showMessageTask("bốn", true, 0, 2);
    settle(4.2);
    EXPECT_FALSE(shown.isCompleted());
    settle(0.2);
    EXPECT_EQ(shownText(), "bốn");
    EXPECT_FALSE(shown.isCompleted());
    settle(2.5);
    EXPECT_TRUE(shown.isSucceeded());
}

}  // namespace
}  // namespace lvt
