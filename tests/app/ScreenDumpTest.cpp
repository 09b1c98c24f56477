#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ScreenDump.h"
#include "ui/CheckboxButton.h"
#include "uikit/UIAccessibility.h"
#include "uikit/UIButton.h"
#include "uikit/UIGestureRecognizer.h"
#include "uikit/UIImage.h"
#include "uikit/UILabel.h"
#include "uikit/UISwitch.h"
#include "uikit/UITextField.h"
#include "uikit/UIViewController.h"
#include "uikit/UIWindow.h"

namespace {

using namespace UIKit;

// A screen of controls in a row, and a panel right of the screen.
class ScreenDumpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = make<UIWindow>(CGRect{0, 0, 320, 480});
        auto root = make<UIViewController>();
        window->setRootViewController(root);
        view = root->view();
        window->makeKeyAndVisible();
        UIImage::registerNamed("ic_test_menu", UIImage::filled({2, 2}, UIColor::black()));
    }
    template <class T>
    std::shared_ptr<T> place(std::shared_ptr<T> control, double x) {
        control->setFrame({x, 40, 30, 30});
        view->addSubview(control);
        return control;
    }
    std::shared_ptr<UIButton> pictureButton(double x, const std::string& label) {
        auto button = place(make<UIButton>(), x);
        button->setImage(UIImage::named("ic_test_menu"));
        setAccessibilityLabel(*button, label);
        return button;
    }
    // The dump's line of `view`.
    static std::string lineOf(const lvt::ScreenDump& dump, const std::shared_ptr<UIView>& view) {
        const auto& text = dump.text();
        for (std::size_t start = 0; start < text.size();) {
            const auto end = text.find('\n', start);
            const auto line = text.substr(start, end - start);
            if (line.find(view->className() + " " + CoreGraphics::toString(view->frame())) !=
                std::string::npos)
                return line;
            start = end + 1;
        }
        return {};
    }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIView> view;
};

TEST_F(ScreenDumpTest, ButtonsAreNamedAsAPersonWouldAndStatesAreShown) {
    auto titled = place(make<UIButton>(), 0);
    titled->setTitle("Phát");
    setAccessibilityLabel(*titled, "Nút phát");
    auto labelled = pictureButton(40, "Menu");
    auto unnamed = pictureButton(80, "");
    auto checked = place(make<lvt::CheckboxButton>(), 120);
    checked->setOn(true);
    auto unchecked = place(make<lvt::CheckboxButton>(), 160);
    auto on = place(make<UISwitch>(), 200);
    on->setOn(true);
    auto selected = place(make<UIButton>(), 240);
    selected->setTitle("128kbps");
    selected->setSelected(true);
    auto field = place(make<UITextField>(), 280);
    field->placeholder = "Mật khẩu";
    ASSERT_TRUE(field->becomeFirstResponder());

    const lvt::ScreenDump dump(window);
    const struct {
        std::shared_ptr<UIView> view;
        std::string shows;
    } cases[] = {
        {titled, "\"Phát\""},
        {labelled, "\"Menu\""},
        {unnamed, "\"image ic_test_menu\""},
        {checked, "[x]"},
        {unchecked, "[ ]"},
        {on, "\"on\""},
        {selected, "\"128kbps\" selected"},
        {field, "\"(Mật khẩu)\" focused"},
    };
    for (const auto& c : cases) {
        const auto line = lineOf(dump, c.view);
        EXPECT_NE(line.find(c.shows), std::string::npos) << c.shows << " in: " << line;
        EXPECT_EQ(line.find("[", 0), 0u + line.find_first_not_of(' ')) << "numbered: " << line;
    }
    EXPECT_EQ(dump.text().find("UIImageView"), std::string::npos) << "a button's own picture has a line";
    EXPECT_EQ(dump.elementWithText("Menu"), labelled);
    EXPECT_EQ(dump.elementWithText("Phát"), titled);
}

// A panel right of the screen is left out of what the terminal shows, and its rows are neither
// numbered nor found by their text; a row wholly on the screen wins over one half off it.
TEST_F(ScreenDumpTest, OnlyWhatIsOnTheScreenIsShownAndFound) {
    auto panel = make<UIView>(CGRect{320, 0, 320, 480});
    view->addSubview(panel);
    auto hidden = make<UIButton>(CGRect{10, 10, 100, 30});
    hidden->setTitle("Nhạc Trẻ Hot");
    panel->addSubview(hidden);
    auto half = make<UIButton>(CGRect{-50, 100, 100, 30});
    half->setTitle("Bolero");
    view->addSubview(half);
    auto whole = make<UIButton>(CGRect{100, 100, 100, 30});
    whole->setTitle("Bolero");
    view->addSubview(whole);

    const lvt::ScreenDump all(window);
    EXPECT_NE(all.text().find("Nhạc Trẻ Hot"), std::string::npos);
    const lvt::ScreenDump onScreen(window, {.onScreenOnly = true});
    EXPECT_EQ(onScreen.text().find("Nhạc Trẻ Hot"), std::string::npos) << onScreen.text();
    EXPECT_EQ(onScreen.elementWithText("Nhạc Trẻ Hot"), nullptr);
    EXPECT_EQ(onScreen.elementWithText("Bolero"), whole);
}

// A text names the innermost element that reads it and that a touch at its centre acts on: the one row
// of a list rather than the page around it (which reads the same and whose centre is empty), and
// nothing of a screen slid half out of the window, whose centre lies on a cover that closes what slid
// it (as the side drawer does).
TEST_F(ScreenDumpTest, ATextNamesTheInnermostElementReadingItThatATouchAtItsCentreActsOn) {
    auto page = make<UIView>(CGRect{0, 100, 320, 300});
    page->addGestureRecognizer(std::make_shared<UIPanGestureRecognizer>());
    view->addSubview(page);
    auto row = make<UIButton>(CGRect{0, 0, 320, 60});
    row->setTitle("Em Của Ngày Hôm Qua");
    page->addSubview(row);
    EXPECT_EQ(lvt::ScreenDump(window).elementWithText("Em Của Ngày Hôm Qua"), row);

    auto slid = make<UIView>(CGRect{250, 0, 320, 480});
    slid->addGestureRecognizer(std::make_shared<UIPanGestureRecognizer>());
    view->addSubview(slid);
    auto tab = make<UIButton>(CGRect{10, 20, 90, 40});  // half in the window
    tab->setTitle("Chủ đề");
    slid->addSubview(tab);
    auto cover = make<UIView>(slid->bounds());
    cover->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>());
    slid->addSubview(cover);
    const lvt::ScreenDump dump(window, {.onScreenOnly = true});
    EXPECT_NE(dump.text().find("Chủ đề"), std::string::npos) << "the tab shows beside the drawer";
    EXPECT_EQ(dump.elementWithText("Chủ đề"), nullptr);
}

// A button remade in the place of one on the earlier screen, alike in class, frame and title (a row or
// a bar rebuilt by a reload), keeps its number; one alike elsewhere, or another title in that place, is
// a new element.
TEST_F(ScreenDumpTest, AViewRemadeAlikeInThePlaceOfAnElementKeepsItsNumber) {
    const auto titled = [&](const std::string& title, double x) {
        auto button = place(make<UIButton>(), x);
        button->setTitle(title);
        return button;
    };
    auto first = titled("Tải về", 10);
    auto second = titled("Chia sẻ", 60);
    const lvt::ScreenDump before(window);
    const auto numberOf = [](const lvt::ScreenDump& dump, const std::shared_ptr<UIView>& button) {
        for (long n : dump.numbers())
            if (dump.element(n) == button)
                return n;
        return 0L;
    };

    first->removeFromSuperview();
    second->removeFromSuperview();
    auto remade = titled("Tải về", 10);
    auto moved = titled("Chia sẻ", 110);
    const lvt::ScreenDump after(window, {.previous = &before});
    EXPECT_EQ(numberOf(after, remade), numberOf(before, first));
    EXPECT_NE(numberOf(after, moved), numberOf(before, second));

    remade->removeFromSuperview();
    auto retitled = titled("Thích", 10);
    const lvt::ScreenDump last(window, {.previous = &after});
    EXPECT_NE(numberOf(last, retitled), numberOf(after, remade));
}

}  // namespace
