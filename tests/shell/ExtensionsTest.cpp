/*
 * Checks the small helpers the shell adds to UIKit types, by calling them directly and without
 * launching the app. Each test feeds fixed input to static helpers, or builds one view, and
 * compares the text, frame or attributes that come back. The device, the screen and the log are
 * shared by the whole process, so the tests set the value they depend on, or capture the log, just
 * before the call that uses it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/Log.h"
#include "shell/AppNavigationBar.h"
#include "shell/AppSearchBar.h"
#include "shell/NSObjectExtension.h"
#include "shell/StringExtension.h"
#include "shell/UIDeviceExtension.h"
#include "shell/UILabelExtension.h"
#include "shell/UITextFieldExtension.h"
#include "support/TestSupport.h"
#include "uikit/UILabel.h"
#include "uikit/UIScreen.h"
#include "uikit/UITextField.h"

using lvt::UIDeviceExtension;
using UIKit::UIUserInterfaceIdiom;

namespace lvt {
struct SongTypeOneTableViewCell {};
}  // namespace lvt

TEST(UIDeviceExtension, ModelNames) {
    // The idiom decides the name only in the "x86_64" rows. `variant` adds the radio or region
    // detail: "iPad6,11" gives "iPad 5 Wi-Fi" with it and "iPad 5" without.
    struct Case {
        const char* identifier;
        UIUserInterfaceIdiom idiom;
        bool variant;
        const char* name;
    };
    // An unlisted number in a known family keeps the family and quotes the rest, as "iPhone11,2"
    // shows; an identifier of no known family, "arm64", comes back unchanged.
    const Case cases[] = {
        {"x86_64", UIUserInterfaceIdiom::phone, true, "iPhone Simulator"},
        {"x86_64", UIUserInterfaceIdiom::pad, true, "iPad Simulator"},
        {"x86_64", UIUserInterfaceIdiom::unspecified, true, "Unspecified Simulator"},
        {"iPhone10,3", UIUserInterfaceIdiom::phone, true, "iPhone X"},
        {"iPhone5,4", UIUserInterfaceIdiom::phone, true, "iPhone 5c GSM+CDMA"},
        {"iPhone5,4", UIUserInterfaceIdiom::phone, false, "iPhone 5c"},
        {"iPad6,11", UIUserInterfaceIdiom::pad, true, "iPad 5 Wi-Fi"},
        {"iPad6,11", UIUserInterfaceIdiom::pad, false, "iPad 5"},
        {"iPad4,6", UIUserInterfaceIdiom::pad, true, "iPad Mini 2 Cellular, China"},
        {"iPod7,1", UIUserInterfaceIdiom::phone, true, "iPod Touch 6th Gen"},
        {"Watch2,7", UIUserInterfaceIdiom::unspecified, true, "Apple Watch Series 1 (42 mm)"},
        {"AppleTV5,3", UIUserInterfaceIdiom::tv, true, "Apple TV 4th Gen"},
        {"iPhone11,2", UIUserInterfaceIdiom::phone, true, "iPhone Unknown \"11,2\""},
        {"arm64", UIUserInterfaceIdiom::phone, true, "arm64"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UIDeviceExtension::modelName(c.identifier, static_cast<int>(c.idiom), c.variant), c.name)
            << c.identifier;
    }
    auto& device = UIKit::UIDevice::current();
    EXPECT_EQ(UIDeviceExtension::modelName(device), "iPhone Simulator") << "this machine is an x86 one";
    // The length 13 is given because a plain literal would stop at the zero: 8 characters, the
    // zero byte, then 4 more.
    device.setModelIdentifier(std::string("iPad6,12\0junk", 13));
    EXPECT_EQ(UIDeviceExtension::modelName(device), "iPad 5 Cellular")
        << "the identifier ends at its zero byte";
}

TEST(UITextFieldExtension, PaddingsAreAlwaysShownSideViews) {
    auto field = UIKit::make<UIKit::UITextField>(UIKit::CGRect{0, 0, 200, 36});
    EXPECT_EQ(lvt::UITextFieldExtension::paddingLeftCustom(*field), 0) << "no side view yet";
    lvt::UITextFieldExtension::setPaddingLeftCustom(*field, 10);
    lvt::UITextFieldExtension::setPaddingRightCustom(*field, 4);
    // The padding is a plain side view as wide as the padding and as high as the field, here 10 by
    // 36.
    EXPECT_EQ(field->leftView()->frame(), (UIKit::CGRect{0, 0, 10, 36}));
    EXPECT_EQ(field->leftViewMode, UIKit::UITextFieldViewMode::always);
    EXPECT_EQ(field->rightViewMode, UIKit::UITextFieldViewMode::always);
    EXPECT_EQ(lvt::UITextFieldExtension::paddingLeftCustom(*field), 10);
    EXPECT_EQ(lvt::UITextFieldExtension::paddingRightCustom(*field), 4);
}

TEST(BarLooks, NavigationBarFitsTheScreenAndSearchFieldSitsInside) {
    UIKit::UIScreen::main().setSize({414, 896});
    auto bar = UIKit::make<lvt::AppNavigationBar>(UIKit::CGRect{0, 0, 320, 44});
    // The width comes from the screen, neither from the size asked for nor from the bar's own 320
    // points.
    EXPECT_EQ(bar->sizeThatFits({100, 10}), (UIKit::CGSize{414, 50}));

    auto search = UIKit::make<lvt::AppSearchBar>(UIKit::CGRect{0, 0, 300, 56});
    // The field gets its frame during layout, so this must come before the frame is read.
    search->layoutIfNeeded();
    // Five points are left free on each side: 300 - 10 = 290 and 56 - 10 = 46.
    EXPECT_EQ(search->searchTextField()->frame(), (UIKit::CGRect{5, 5, 290, 46}));
    EXPECT_EQ(search->searchTextField()->backgroundColor(), UIKit::UIColor::white());
}

TEST(StringExtension, HeightSliceAndClassName) {
    const UIKit::UIFont font = UIKit::UIFont::systemFont(10);
    const double line = font.lineHeight();  // "abcd" is about 23 points wide
    EXPECT_EQ(lvt::StringExtension::heightForWidth("abcd", font, 30), std::ceil(line));
    // The second word does not fit in 30 points, so there are two lines; the sum is rounded up
    // once, not line by line.
    EXPECT_EQ(lvt::StringExtension::heightForWidth("abcd efgh", font, 30), std::ceil(2 * line));
    EXPECT_EQ(lvt::StringExtension::slice("<b>x</b>", "<b>", "</b>"), "x");
    // The closing mark counts only after the opening one, so a text with the two reversed has no
    // slice.
    EXPECT_EQ(lvt::StringExtension::slice("</b><b>x", "<b>", "</b>"), std::nullopt);
    EXPECT_EQ(lvt::NSObjectExtension::classNameText<lvt::SongTypeOneTableViewCell>(),
              "SongTypeOneTableViewCell");
    EXPECT_EQ(lvt::NSObjectExtension::classNameText("Lyravontel.MenuCell"), "MenuCell");
}

TEST(HTMLText, ImportAndLabels) {
    EXPECT_EQ(lvt::StringExtension::htmlToAttributedText("a<br>b")->string(), "a\nb");
    {
        Foundation::LogCapture output;
        // These bytes are not valid UTF-8: the result is empty and an error is logged, which the
        // capture around the call picks up.
        EXPECT_EQ(lvt::StringExtension::htmlToAttributedText("\xff\xfe\xfd"), std::nullopt);
        EXPECT_EQ(output.text().rfind("error: ", 0), 0u) << output.text();
    }

    auto label = UIKit::make<UIKit::UILabel>();
    label->setFont(*UIKit::UIFont::named("SFProDisplay-Regular", 15));
    lvt::UILabelExtension::setHTML(*label, "Lời <b>đậm</b> & 😀", true);
    const auto text = label->attributedText();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->string(), "Lời đậm & 😀");
    EXPECT_EQ(text->attributesAt(0).font, label->font());
    EXPECT_EQ(text->attributesAt(0).alignment, UIKit::NSTextAlignment::center);
    // Index 4 is the "đ" after "Lời ", so positions count characters; in UTF-8 bytes it would
    // still be the "i". Bold text takes the bold face at the label's size.
    EXPECT_EQ(text->attributesAt(4).font, UIKit::UIFont::named("SFProDisplay-Bold", 15));

    lvt::UILabelExtension::setHTML(*label, "x", false);
    // Without centring the alignment is left unset, not set to left.
    EXPECT_EQ(label->attributedText()->attributesAt(0).alignment, std::nullopt);
}
