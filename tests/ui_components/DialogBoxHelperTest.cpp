/*
 * Checks the message and text-input dialogs: their geometry, what their buttons answer and when
 * they leave the screen. Message dialogs are made by the fixture, which sets up the completion
 * source and the lines before building, and their task yields a bool; input dialogs come from
 * showInput, whose task yields the dialog itself. Opening and closing are animated, so settle()
 * runs before checks that need the final transform or the removal, while answers are checked
 * without waiting.
 */
#include "ui/DialogBoxHelper.h"

#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UILabel.h"
#include "uikit/UITouchInjection.h"

namespace lvt {
namespace {

using namespace UIKit;

class DialogBoxHelperTest : public testing::WindowTest {
  protected:
    std::shared_ptr<UIView> parent() { return root->view(); }

    std::shared_ptr<DialogBoxHelper> confirmation(int kind, const std::vector<std::string>& lines) {
        auto dialog = make<DialogBoxHelper>(parent(), "Thông báo", parent()->bounds());
        // Must exist before build, because a confirmation with no lines is already answered when
        // this helper returns.
        dialog->_taskCompletionSource.emplace();
        for (const auto& line : lines)
            dialog->addMessage(line, UIColor::black(), DialogBoxHelper::kMessageFontSize);
        dialog->build(kind, 30, parent()->bounds());
        return dialog;
    }
    static std::vector<std::shared_ptr<UIButton>> buttons(const DialogBoxHelper& dialog) {
        std::vector<std::shared_ptr<UIButton>> out;
        for (const auto& v : dialog.mainView->subviews())
            if (auto b = std::dynamic_pointer_cast<UIButton>(v))
                out.push_back(b);
        return out;
    }
    // Titles are matched exactly and case matters: a confirmation has "OK", a notice "Ok". Returns
    // null when no title matches, so a caller that dereferences the result needs the right title
    // for the dialog's kind.
    static std::shared_ptr<UIButton> button(const DialogBoxHelper& dialog, const std::string& title) {
        for (const auto& b : buttons(dialog))
            if (b->title() == title)
                return b;
        return nullptr;
    }
    static std::vector<std::shared_ptr<UILabel>> lineLabels(const DialogBoxHelper& dialog) {
        std::vector<std::shared_ptr<UILabel>> out;
        // Message lines start at y 66, so the bound leaves out labels placed higher in the box.
        for (const auto& v : dialog.mainView->subviews())
            if (auto l = std::dynamic_pointer_cast<UILabel>(v); l && v->frame().origin.y >= 66)
                out.push_back(l);
        return out;
    }
    bool onScreen(const std::shared_ptr<DialogBoxHelper>& dialog) { return dialog->superview() == parent(); }
};

TEST_F(DialogBoxHelperTest, ConfirmationGeometryOnA375WideParent) {
    auto dialog = confirmation(DialogBoxHelper::kConfirmation, {"Bạn có muốn tiếp tục tải bằng 3G không?"});
    settle();
    ASSERT_TRUE(onScreen(dialog));
    EXPECT_EQ(dialog->frame(), parent()->bounds());
    const CGRect box = dialog->mainView->frame();
    EXPECT_DOUBLE_EQ(box.origin.x, 20);
    EXPECT_DOUBLE_EQ(box.size.width, 335);
    auto cancel = button(*dialog, "Huỷ");
    auto ok = button(*dialog, "OK");
    ASSERT_TRUE(cancel && ok);
    // The box is 375 - 2 * 20 = 335 wide. Two equal buttons share it inside 16-point margins with
    // a 10-point gap: (335 - 32 - 10) / 2 = 146.5, which puts OK at 16 + 146.5 + 10 = 172.5.
    // Cancel's y is compared with itself, so only the other three values count.
    EXPECT_EQ(cancel->frame(), (CGRect{16, cancel->frame().origin.y, 146.5, 40}));
    EXPECT_DOUBLE_EQ(ok->frame().origin.x, 172.5);
    EXPECT_DOUBLE_EQ(ok->frame().size.width, 146.5);

    auto lines = lineLabels(*dialog);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(lines[0]->frame().origin.y, 66);
    // The 16 points are the same step as between two lines; the buttons keep 10 more.
    EXPECT_DOUBLE_EQ(ok->frame().origin.y, lines[0]->frame().maxY() + 16 + 10);
    EXPECT_DOUBLE_EQ(box.size.height, ok->frame().maxY() + 15);
    EXPECT_DOUBLE_EQ(box.origin.y, 667.0 / 2 - box.size.height / 2);
    EXPECT_TRUE(dialog->mainView->transform().isIdentity());
}

TEST_F(DialogBoxHelperTest, NoticeHasOneCentredOkButton) {
    auto dialog = confirmation(DialogBoxHelper::kNotice, {"Đã lưu"});
    auto all = buttons(*dialog);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->title(), "Ok");
    EXPECT_DOUBLE_EQ(all[0]->frame().midX(), 335.0 / 2);
}

TEST_F(DialogBoxHelperTest, AnswersOfConfirmationAndNotice) {
    struct Case {
        int kind;
        std::string tapped;
        bool answer;
    };
    for (const Case& c :
         {Case{DialogBoxHelper::kConfirmation, "OK", true},
          Case{DialogBoxHelper::kConfirmation, "Huỷ", false}, Case{DialogBoxHelper::kNotice, "Ok", true}}) {
        SCOPED_TRACE(c.tapped);
        auto dialog = confirmation(c.kind, {"Bạn có chắc muốn xóa toàn bộ lịch sử nghe nhạc không?"});
        settle();
        auto task = dialog->_taskCompletionSource->task();
        ASSERT_TRUE(TouchInjector::tap(button(*dialog, c.tapped)));
        // Delivered at once, before the box has shrunk.
        ASSERT_TRUE(task.isSucceeded());
        EXPECT_EQ(task.result(), c.answer);
        // Stays false even after OK, as the task alone carries the answer of these kinds; in an
        // input dialog OK sets it.
        EXPECT_FALSE(dialog->isResult);
        EXPECT_TRUE(onScreen(dialog));
        settle();
        EXPECT_FALSE(onScreen(dialog));
        EXPECT_EQ(dialog->mainView->transform(), CGAffineTransform::makeScale(0.001, 0.001));
    }
}

TEST_F(DialogBoxHelperTest, AnswersOnceWhateverTheLaterTaps) {
    auto dialog = confirmation(DialogBoxHelper::kConfirmation, {"x"});
    settle();
    auto task = dialog->_taskCompletionSource->task();
    // The handlers are called directly, without a touch, because by the second call the buttons
    // have left the screen. The first answer wins, so the result is still false after OK.
    dialog->btnCancelTouchUpInside(*button(*dialog, "Huỷ"));
    settle();
    // A late tap after the box is gone, whether or not the animation still runs, changes nothing.
    dialog->btnOKTouchUpInside(*button(*dialog, "OK"));
    EXPECT_FALSE(task.result());
    EXPECT_TRUE(dialog->isAnswered());
}

TEST_F(DialogBoxHelperTest, ConfirmationWithoutLinesAnswersFalseAndShowsNothing) {
    auto dialog = confirmation(DialogBoxHelper::kConfirmation, {});
    EXPECT_FALSE(onScreen(dialog));
    auto task = dialog->_taskCompletionSource->task();
    // No tap is needed: the task is complete as soon as the dialog is built.
    ASSERT_TRUE(task.isSucceeded());
    EXPECT_FALSE(task.result());
}

TEST_F(DialogBoxHelperTest, LinesRenderEntitiesAndBreaksButNeverTheStyleSheet) {
    auto dialog = confirmation(DialogBoxHelper::kNotice, {"Tom &amp; Jerry", "một<br>hai", "<b>đậm</b>"});
    auto lines = lineLabels(*dialog);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]->text(), "Tom & Jerry");
    EXPECT_EQ(lines[1]->text(), "một\nhai");
    EXPECT_EQ(lines[2]->text(), "đậm");
    // A style rule that leaked from the HTML into the visible text would show up as the word
    // margin.
    for (const auto& l : lines)
        EXPECT_EQ(l->text()->find("margin"), std::string::npos);
    EXPECT_DOUBLE_EQ(lines[1]->frame().origin.y, lines[0]->frame().maxY() + 16);
}

TEST_F(DialogBoxHelperTest, InputDialogGeometryAndKeyboard) {
    auto task = DialogBoxHelper::showInput(parent(), "Tạo playlist", "Nhập tên playlist", "", 70);
    std::shared_ptr<DialogBoxHelper> dialog;
    // showInput returns only the task, so the dialog is looked up among the parent's subviews, and
    // the last match is taken.
    for (const auto& v : parent()->subviews())
        if (auto d = std::dynamic_pointer_cast<DialogBoxHelper>(v))
            dialog = d;
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(dialog->_txtInput);
    EXPECT_DOUBLE_EQ(dialog->_txtInput->frame().origin.y, 66);
    EXPECT_EQ(dialog->_txtInput->placeholder, "Nhập tên playlist");
    EXPECT_TRUE(dialog->_txtInput->isFirstResponder());
    auto ok = button(*dialog, "OK");
    EXPECT_DOUBLE_EQ(ok->frame().origin.y, dialog->_txtInput->frame().maxY() + 12);
    // The box ends at the parent's middle, y 333.5, which leaves the lower half for the keyboard.
    EXPECT_DOUBLE_EQ(dialog->mainView->frame().maxY(), 667.0 / 2);
}

TEST_F(DialogBoxHelperTest, InputResults) {
    for (bool pressOk : {true, false}) {
        SCOPED_TRACE(pressOk);
        auto task = DialogBoxHelper::showInput(parent(), "Đổi tên", "Nhập tên playlist", "Cũ", 70);
        auto dialog = std::dynamic_pointer_cast<DialogBoxHelper>(parent()->subviews().back());
        ASSERT_TRUE(dialog);
        settle();
        ASSERT_TRUE(dialog->_txtInput->simulateTyping(" mới"));
        // Held separately because the tap detaches the field, whose state is checked afterwards.
        auto field = dialog->_txtInput;
        TouchInjector::tap(button(*dialog, pressOk ? "OK" : "Huỷ"));
        ASSERT_TRUE(task.isSucceeded());
        EXPECT_EQ(task.result(), dialog);
        EXPECT_EQ(dialog->isResult, pressOk);
        // OK writes the edited text back: "Cũ" plus the typed " mới".
        EXPECT_EQ(dialog->initValue, pressOk ? "Cũ mới" : "");
        EXPECT_EQ(field->superview(), nullptr);
        EXPECT_FALSE(field->isFirstResponder());
        // Lets the closed dialog leave the parent before the next round takes the last subview as
        // its own dialog.
        settle();
    }
}

TEST_F(DialogBoxHelperTest, LengthLimitRefusesWholeEdits) {
    DialogBoxHelper::showInput(parent(), "Tạo playlist", "Nhập tên playlist", "", 70);
    auto dialog = std::dynamic_pointer_cast<DialogBoxHelper>(parent()->subviews().back());
    auto field = dialog->_txtInput;
    EXPECT_TRUE(field->simulatePaste(std::string(69, 'a')));
    // The limit counts UTF-16 units, not bytes: this letter takes two bytes in UTF-8 but one unit,
    // so 69 + 1 = 70 still fits.
    EXPECT_TRUE(field->simulateTyping("ă"));   // the 70th character
    EXPECT_FALSE(field->simulateTyping("b"));  // the 71st
    EXPECT_EQ(utf16Length(field->text()), 70u);
    EXPECT_TRUE(field->simulateDelete());
    EXPECT_FALSE(field->simulatePaste("xy"));  // would pass 70: refused entirely
    EXPECT_EQ(utf16Length(field->text()), 69u);
}

TEST_F(DialogBoxHelperTest, InitialValueOverTheLimitCanBeShortened) {
    DialogBoxHelper::showInput(parent(), "Đổi tên", "", std::string(40, 'z'), 30);
    auto dialog = std::dynamic_pointer_cast<DialogBoxHelper>(parent()->subviews().back());
    auto field = dialog->_txtInput;
    EXPECT_FALSE(field->placeholder.has_value());
    // An edit that shortens the text is accepted although the remaining 39 units still exceed the
    // limit of 30; growing it back to 40 is refused.
    EXPECT_TRUE(field->simulateDelete());
    EXPECT_EQ(field->text().size(), 39u);
    EXPECT_FALSE(field->simulateTyping("q"));
}

}  // namespace
}  // namespace lvt
