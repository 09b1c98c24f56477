/*
 * Checks the view helpers for layer styling, view searches, list lookup, icon tinting and text
 * view placeholders by calling each one and reading the result back from the view or bitmap. The
 * tests that make a field or a text view first responder first put it under the root screen's view
 * of the fixture's window. The others work on loose views or plain data.
 */
#include "ui/ViewExtensions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowFixture.h"
#include "uikit/UILabel.h"
#include "uikit/UITableView.h"
#include "uikit/UITextField.h"

namespace lvt {
namespace {

using namespace UIKit;

class ViewExtensionsTest : public testing::WindowTest {};

TEST_F(ViewExtensionsTest, LayerPropertiesReadAndWriteThrough) {
    auto view = make<UIView>(CGRect{0, 0, 50, 50});
    // The radius also drives clipping: 8 turns clipsToBounds on, and going back to 0 turns it off
    // again.
    setCornerRadius(*view, 8);
    EXPECT_TRUE(view->clipsToBounds());
    EXPECT_DOUBLE_EQ(cornerRadius(*view), 8);
    setCornerRadius(*view, 0);
    EXPECT_FALSE(view->clipsToBounds());
    setBorderWidth(*view, 2);
    EXPECT_DOUBLE_EQ(borderWidth(*view), 2);
    setBorderColor(*view, UIColor::red());
    EXPECT_EQ(borderColor(*view), UIColor::red());
    // An empty optional removes the colour and reads back as empty, not as some transparent
    // colour.
    setBorderColor(*view, std::nullopt);
    EXPECT_EQ(borderColor(*view), std::nullopt);
}

TEST_F(ViewExtensionsTest, SearchesFindTheEditedFieldAndTheFirstScrollView) {
    auto form = make<UIView>(CGRect{0, 0, 375, 300});
    auto group = make<UIView>(CGRect{0, 0, 375, 100});
    auto first = make<UITextField>(CGRect{0, 0, 200, 30});
    auto second = make<UITextField>(CGRect{0, 150, 200, 30});
    group->addSubview(first);
    form->addSubview(group);
    form->addSubview(second);
    root->view()->addSubview(form);
    EXPECT_EQ(findFirstResponder(form), nullptr);
    ASSERT_TRUE(second->becomeFirstResponder());
    EXPECT_EQ(findFirstResponder(form), second);

    auto table = make<UITableView>(CGRect{0, 0, 375, 300});
    // The search counts the starting view itself, so a table searched from itself is its own
    // result.
    EXPECT_EQ(findSubviewOfClass(table), table);
    form->addSubview(table);
    EXPECT_EQ(findSubviewOfClass(form), table);
    // The group holds just a text field; the table is its sibling, and the search goes down, not
    // sideways.
    EXPECT_EQ(findSubviewOfClass(group), nullptr);

    removeAllSubviews(*form);
    EXPECT_TRUE(form->subviews().empty());
}

TEST_F(ViewExtensionsTest, ItemAtARowIsNullOutsideTheList) {
    const std::vector<std::string> list{"một", "hai", "ba"};
    struct Case {
        long row;
        const char* item;  // null: outside the list
    } cases[] = {{-1, nullptr}, {0, "một"}, {2, "ba"}, {3, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const std::string* item = itemAt(list, IndexPath::forRow(c.row, 0));
        if (c.item) {
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(*item, c.item);
        } else {
            EXPECT_EQ(item, nullptr);
        }
    }
}

TEST_F(ViewExtensionsTest, TintedIconKeepsItsShapeInOneColour) {
    // A 24 x 24 point icon at scale 2 whose left half is transparent.
    auto bitmap = CoreGraphics::CGImage::filled(48, 48, UIColor::black().cgColor());
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 24; ++x)
            bitmap->mutableRGBA()[static_cast<std::size_t>(y * 48 + x) * 4 + 3] = 0;
    auto icon = UIImage::fromCGImage(bitmap, 2);
    auto red = tinted(icon, UIColor::red());
    ASSERT_TRUE(red && red->cgImage());
    // The result is redrawn at one pixel per point: 48 pixels at scale 2 become 24 at scale 1.
    // Column 18 then lies in the opaque half and column 4 in the transparent one.
    EXPECT_DOUBLE_EQ(red->scale(), 1);
    EXPECT_EQ(red->cgImage()->width(), 24);
    EXPECT_EQ(red->cgImage()->height(), 24);
    EXPECT_EQ(red->cgImage()->pixel(18, 12), UIColor::red().cgColor());
    EXPECT_DOUBLE_EQ(red->cgImage()->pixel(4, 12).alpha, 0);
}

TEST_F(ViewExtensionsTest, PlaceholderFollowsTheTextAndTheWidth) {
    auto textView = make<UITextView>(CGRect{0, 0, 300, 100});
    root->view()->addSubview(textView);
    auto screenDelegate = std::make_shared<UITextViewDelegate>();
    textView->setDelegate(screenDelegate);
    setPlaceholder(*textView, "Nhập nội dung");
    EXPECT_EQ(placeholder(*textView), "Nhập nội dung");
    // The placeholder has to notice edits without taking the place of the delegate the screen has
    // set.
    EXPECT_EQ(textView->delegate(), screenDelegate);
    auto label = std::dynamic_pointer_cast<UILabel>(textView->viewWithTag(kPlaceholderTag));
    ASSERT_TRUE(label);
    EXPECT_FALSE(label->isHidden());
    // The label is inset by 5 on both sides: 300 - 2 * 5 = 290, and 200 - 10 = 190 after the
    // resize below.
    EXPECT_DOUBLE_EQ(label->frame().origin.x, 5);
    EXPECT_DOUBLE_EQ(label->frame().size.width, 290);

    ASSERT_TRUE(textView->becomeFirstResponder());
    ASSERT_TRUE(textView->simulateTyping("a"));
    EXPECT_TRUE(label->isHidden());
    ASSERT_TRUE(textView->simulateDelete());
    EXPECT_FALSE(label->isHidden());

    textView->setFrame({0, 0, 200, 100});
    EXPECT_DOUBLE_EQ(label->frame().size.width, 190);
    setPlaceholder(*textView, "Khác");
    EXPECT_EQ(placeholder(*textView), "Khác");
}

}  // namespace
}  // namespace lvt
