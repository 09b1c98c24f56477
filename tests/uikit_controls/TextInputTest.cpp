/*
 * Drives a text field and a search bar by simulated typing and checks what reaches their
 * delegates. Each typed character is first put to the delegate and, once let in, reported as an
 * edit, while text set from code skips both steps. The search bar passes its inner field's
 * questions and changes on to a delegate of its own, so its test types into the field and reads
 * the calls logged for the bar. The last test has a subclass move and colour that field from its
 * draw method.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uikit/UISearchBar.h"
#include "uikit/UITextField.h"
#include "uikit/UIWindow.h"

using namespace UIKit;

namespace {

// Lets at most `limit` UTF-16 units into the field.
struct LengthLimit : UITextFieldDelegate {
    std::size_t limit = 4;
    std::vector<std::string> asked;
    bool shouldChangeCharacters(UITextField& field, NSRange range, const std::string& replacement) override {
        asked.push_back(replacement);
        std::u16string now;
        for (char c : field.text())
            now.push_back(static_cast<char16_t>(c));
        // The length after the edit is what stays plus what comes in. With "abcd" in the field,
        // typing "e" over nothing gives 4 - 0 + 1 = 5, which is over 4 and refused.
        return now.size() - range.length + replacement.size() <= limit;
    }
};

struct SearchLog : UISearchBarDelegate {
    std::vector<std::string> calls;
    bool refuseDigits = false;
    bool shouldChangeText(UISearchBar&, NSRange, const std::string& text) override {
        return !(refuseDigits && text.find_first_of("0123456789") != std::string::npos);
    }
    void textDidChange(UISearchBar&, const std::string& text) override { calls.push_back("changed " + text); }
    void searchBarSearchButtonClicked(UISearchBar& bar) override { calls.push_back("search " + bar.text()); }
};

}  // namespace

TEST(TextInput, TypedTextPassesTheChangeCheckAndCanBeRefused) {
    auto window = make<UIWindow>(CGRect{0, 0, 320, 480});
    window->makeKeyAndVisible();
    auto field = make<UITextField>(CGRect{0, 0, 200, 30});
    window->addSubview(field);
    auto limit = std::make_shared<LengthLimit>();
    field->setDelegate(limit);
    int edits = 0;
    field->addAction([&](UIControl&, const UIEvent*) { ++edits; }, UIControlEventEditingChanged);

    EXPECT_TRUE(field->becomeFirstResponder());
    // The delegate is asked about one character at a time, so the first four get in with one event
    // each and only "e" and "f" are lost.
    field->simulateTyping("abcdef");
    EXPECT_EQ(field->text(), "abcd");
    EXPECT_EQ(edits, 4);
    EXPECT_FALSE(field->simulatePaste("xy"));
    EXPECT_EQ(field->text(), "abcd");

    field->setText("abcdefgh");  // from code: no check, no event
    EXPECT_EQ(field->text(), "abcdefgh");
    EXPECT_EQ(edits, 4);
}

TEST(TextInput, SearchBarForwardsItsFieldToItsDelegate) {
    auto window = make<UIWindow>(CGRect{0, 0, 320, 480});
    window->makeKeyAndVisible();
    auto bar = make<UISearchBar>(CGRect{0, 0, 300, 44});
    window->addSubview(bar);
    window->layoutIfNeeded();
    auto log = std::make_shared<SearchLog>();
    log->refuseDigits = true;
    bar->setDelegate(log);

    auto field = std::dynamic_pointer_cast<UITextField>(bar->valueForKey("searchField"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field, bar->searchTextField());
    // The field is inset by 8 at the sides and 6 above and below: 300 - 16 = 284 and 44 - 12 = 32.
    EXPECT_EQ(field->frame(), (CGRect{8, 6, 284, 32}));
    EXPECT_EQ(bar->valueForKey("cancelButton"), nullptr);

    EXPECT_TRUE(bar->becomeFirstResponder());
    // The refused "1" leaves no entry in the log, so the next change reports "ab".
    field->simulateTyping("a1b");
    field->simulateReturn();
    EXPECT_EQ(log->calls, (std::vector<std::string>{"changed a", "changed ab", "search ab"}));
}

TEST(TextInput, SearchBarSubclassesRestyleTheFieldWhenDrawn) {
    struct PaddedBar : UISearchBar {
        using UISearchBar::UISearchBar;
        void draw(const CGRect& rect) override {
            auto field = std::static_pointer_cast<UITextField>(valueForKey("searchField"));
            field->setFrame({5, 5, rect.size.width - 10, rect.size.height - 10});
            field->setBackgroundColor(UIColor::white());
        }
    };
    auto bar = make<PaddedBar>(CGRect{0, 0, 300, 44});
    // The bar is in no window, so this layout pass alone has to bring about the draw call that
    // sets the frame.
    bar->layoutIfNeeded();
    EXPECT_EQ(bar->searchTextField()->frame(), (CGRect{5, 5, 290, 34}));
    EXPECT_EQ(bar->searchTextField()->backgroundColor(), UIColor::white());
}
