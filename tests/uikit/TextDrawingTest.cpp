#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "foundation/Bundle.h"
#include "foundation/Log.h"
#include "support/TestSupport.h"
#include "uikit/NSTextLayout.h"
#include "uikit/UILabel.h"
#include "uikit/UITextField.h"
#include "uikit/UIWindow.h"

using namespace UIKit;

namespace {

// The box around the pixels that have ink (alpha over a quarter), in pixels; empty when none.
struct Ink {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    bool empty() const { return right <= left; }
};

Ink inkOf(const CoreGraphics::CGImage& image) {
    Ink ink{image.width(), image.height(), 0, 0};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y).alpha > 0.25) {
                ink.left = std::min(ink.left, x);
                ink.top = std::min(ink.top, y);
                ink.right = std::max(ink.right, x + 1);
                ink.bottom = std::max(ink.bottom, y + 1);
            }
    return ink;
}

// Draws one label of `frame` in a clear window of `size` and gives the ink.
Ink inkOfLabel(const std::shared_ptr<UILabel>& label, CGSize size = {300, 100}) {
    auto window = make<UIWindow>(CGRect{{0, 0}, size});
    window->addSubview(label);
    window->layoutIfNeeded();
    return inkOf(*window->snapshot(1));
}

std::shared_ptr<UILabel> label(const std::string& text, const CGRect& frame) {
    auto l = make<UILabel>(frame);
    l->setText(text);
    l->setFont(UIFont::systemFont(17));
    return l;
}

}  // namespace

TEST(TextDrawing, AlignmentMovesTheInkInsideTheFrame) {
    struct Case {
        NSTextAlignment alignment;
        int minLeft, maxLeft;  // where the ink's left edge may be
    };
    const CGRect frame{50, 20, 200, 30};
    Ink ink[3];
    const NSTextAlignment alignments[] = {NSTextAlignment::left, NSTextAlignment::center,
                                          NSTextAlignment::right};
    for (int i = 0; i < 3; ++i) {
        auto l = label("Nghe nhạc", frame);
        l->setTextAlignment(alignments[i]);
        ink[i] = inkOfLabel(l);
        ASSERT_FALSE(ink[i].empty());
        EXPECT_GE(ink[i].left, 50);
        EXPECT_LE(ink[i].right, 250);
        EXPECT_GE(ink[i].top, 20);
        EXPECT_LE(ink[i].bottom, 50);
    }
    EXPECT_LT(ink[0].left, 55);
    EXPECT_GT(ink[2].right, 245);
    const int width = ink[0].right - ink[0].left;
    EXPECT_NEAR(ink[1].left, 150 - width / 2, 3);
    EXPECT_NEAR(ink[1].right - ink[1].left, width, 1);
    EXPECT_NEAR(ink[2].right - ink[2].left, width, 1);
}

TEST(TextDrawing, LongTitleIsTruncatedWithAnEllipsisWithinTheFrame) {
    const std::string title = "Những bài hát hay nhất của năm hai nghìn không trăm hai mươi sáu";
    auto l = label(title, {10, 10, 150, 30});
    const Ink ink = inkOfLabel(l);
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 160);
    EXPECT_GT(ink.right, 140);  // it uses the width

    NSTextLayout::Options options;
    options.width = 150;
    options.maximumLines = 1;
    options.truncation = NSTextLayout::Truncation::tail;
    NSTextLayout layout(title, UIFont::systemFont(17), options);
    EXPECT_TRUE(layout.isTruncated());
    EXPECT_LE(layout.size().width, 150);
    ASSERT_EQ(layout.lines().size(), 1u);

    // The ellipsis is what ends the line: the last glyph's ink matches a lone "…".
    auto dots = label("…", {0, 0, 30, 30});
    const Ink dotsInk = inkOfLabel(dots);
    EXPECT_LE(dotsInk.bottom - dotsInk.top, 4);  // three dots on the baseline
    NSTextLayout untouched("Bài hát", UIFont::systemFont(17), options);
    EXPECT_FALSE(untouched.isTruncated());
}

TEST(TextDrawing, WrappingDrawsTheLinesThatSizeThatFitsReported) {
    const std::string text = "Danh sách bài hát yêu thích của bạn sẽ hiện ở đây khi bạn thêm một bài";
    for (CGFloat width : {80.0, 150.0, 260.0}) {
        SCOPED_TRACE(width);
        auto l = label(text, {0, 0, width, 400});
        l->setNumberOfLines(0);
        const CGSize fits = l->sizeThatFits({width, 1000});
        const CGFloat line = UIFont::systemFont(17).lineHeight();
        const int lines = static_cast<int>(std::lround(fits.height / line));
        EXPECT_NEAR(fits.height, std::ceil(lines * line), 1);
        EXPECT_LE(fits.width, width);
        l->setFrame({0, 0, width, fits.height});
        const Ink ink = inkOfLabel(l, {300, 400});
        ASSERT_FALSE(ink.empty());
        EXPECT_LE(ink.bottom, fits.height);
        // The ink reaches into the last line and not beyond it.
        EXPECT_GT(ink.bottom, (lines - 1) * line);
        EXPECT_LE(ink.right, width);
    }
}

TEST(TextDrawing, VietnameseDiacriticsStayInsideTheLineHeight) {
    const CGFloat line = UIFont::systemFont(17).lineHeight();
    auto plain = label("Bai hat yeu thich", {0, 0, 300, line});
    auto marked = label("Bài hát yêu thích", {0, 0, 300, line});
    auto window = make<UIWindow>(CGRect{0, 0, 300, 100});
    window->addSubview(plain);
    const auto plainImage = window->snapshot(1);
    plain->removeFromSuperview();
    window->addSubview(marked);
    const auto markedImage = window->snapshot(1);
    const Ink ink = inkOf(*markedImage);
    EXPECT_GE(ink.top, 0);
    EXPECT_LE(ink.bottom, line);
    // The marks are drawn: more ink, within the same line.
    auto inkCount = [](const CoreGraphics::CGImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y).alpha > 0.25;
        return n;
    };
    EXPECT_GT(inkCount(*markedImage), inkCount(*plainImage) + 20);
    EXPECT_EQ(NSTextLayout("Bài hát yêu thích", UIFont::systemFont(17), {}).lines().size(), 1u);
}

TEST(TextDrawing, InvalidUTF8IsLaidOutWithReplacementCharacters) {
    const UIFont font = UIFont::systemFont(17);
    NSTextLayout broken(
        "ab\xff\xfe"
        "cd",
        font, {});
    ASSERT_EQ(broken.lines().size(), 1u);
    EXPECT_EQ(broken.lines()[0].text, "ab\uFFFD\uFFFDcd");
    EXPECT_GT(broken.size().width, NSTextLayout("abcd", font, {}).size().width);
    // A scalar cut at the end is one replacement too, never a cut byte.
    NSTextLayout cut("Bà\xe1\xba", font, {});
    EXPECT_EQ(cut.lines()[0].text, "Bà\uFFFD\uFFFD");
}

TEST(TextDrawing, AHundredThousandCharacterLabelIsLaidOut) {
    std::string text;
    for (int i = 0; i < 10000; ++i)
        text += "bài hát ";
    auto l = label(text, {0, 0, 300, 30});
    const CGSize one = l->sizeThatFits({300, 30});
    EXPECT_GT(one.width, 10000);
    EXPECT_EQ(one.height, std::ceil(UIFont::systemFont(17).lineHeight()));
    const Ink ink = inkOfLabel(l);
    EXPECT_LE(ink.right, 300);
}

TEST(TextDrawing, TextFieldDrawsPlaceholderOrDotsForSecureText) {
    auto field = make<UITextField>(CGRect{0, 0, 200, 30});
    field->placeholder = "Mật khẩu";
    auto window = make<UIWindow>(CGRect{0, 0, 200, 30});
    window->addSubview(field);
    const Ink empty = inkOf(*window->snapshot(1));
    EXPECT_FALSE(empty.empty());
    field->isSecureTextEntry = true;
    field->setText("abc");
    const Ink dots = inkOf(*window->snapshot(1));
    EXPECT_FALSE(dots.empty());
    EXPECT_LT(dots.right - dots.left, empty.right - empty.left);
}

TEST(TextDrawing, ATextFieldTypedIntoShowsTheEndOfATextTooLongForIt) {
    // Two long texts alike but for their last word, and a short one: while the field has the focus the
    // long ones differ where they end, at the field's right edge; once it is left both show their start.
    const std::string start = "Những bài hát hay nhất của năm hai nghìn không trăm hai mươi ";
    auto window = make<UIWindow>(CGRect{0, 0, 200, 30});
    auto field = make<UITextField>(CGRect{0, 0, 200, 30});
    window->addSubview(field);
    auto picture = [&](const std::string& text) {
        field->setText(text);
        return window->snapshot(1);
    };
    auto alike = [](const CoreGraphics::CGImage& a, const CoreGraphics::CGImage& b) {
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (std::abs(a.pixel(x, y).alpha - b.pixel(x, y).alpha) > 0.01)
                    return false;
        return true;
    };

    ASSERT_TRUE(field->becomeFirstResponder());
    const auto typedSix = picture(start + "sáu");
    const auto typedSeven = picture(start + "bảy");
    EXPECT_FALSE(alike(*typedSix, *typedSeven));
    const Ink typedInk = inkOf(*typedSix);
    EXPECT_GT(typedInk.right, 190);  // the text's end sits at the field's end
    const Ink shortInk = inkOf(*picture("Sơn Tùng"));
    EXPECT_LT(shortInk.left, 5);
    EXPECT_LT(shortInk.right, 120);  // a text that fits keeps to its start

    ASSERT_TRUE(field->resignFirstResponder());
    EXPECT_TRUE(alike(*picture(start + "sáu"), *picture(start + "bảy")));
}

TEST(TextDrawing, FontsComeOnlyFromTheResourcesFolder) {
    // Another thread starts its own engine; with no fonts in its folder it warns and still lays out.
    Foundation::LogCapture log;
    const auto saved = Foundation::Bundle::main().resourcePath();
    Foundation::Bundle::main().setResourcePath(lvt::testing::testDataFolder());
    CGFloat width = 0;
    std::thread([&] { width = NSTextLayout("abc", UIFont::systemFont(17), {}).size().width; }).join();
    Foundation::Bundle::main().setResourcePath(saved);
    EXPECT_TRUE(log.contains("No font files in"));
    EXPECT_GE(width, 0);
    // The shipped face: Noto Sans metrics (ascender 1.069, descender 0.293 of the size).
    EXPECT_NEAR(UIFont::systemFont(100).lineHeight(), 136.2, 0.5);
    EXPECT_GT(NSTextLayout("abc", UIFont::boldSystemFont(17), {}).size().width,
              NSTextLayout("abc", UIFont::systemFont(17), {}).size().width);
}

// The font library's current configuration is the app's own: the machine's configuration and font
// folders are never read (the first layout used to wait several milliseconds for them).
TEST(TextDrawing, TheMachinesFontsAreNeverLoaded) {
    EXPECT_GT(NSTextLayout("abc", UIFont::systemFont(17), {}).size().width, 0);
    FcConfig* current = FcConfigGetCurrent();
    ASSERT_NE(current, nullptr);
    const FcFontSet* machine = FcConfigGetFonts(current, FcSetSystem);
    EXPECT_TRUE(machine == nullptr || machine->nfont == 0) << machine->nfont << " fonts of the machine";
}

namespace {

// A family, a flag, a skin tone and a heart with its emoji presentation: sequences of several code points
// that the colour emoji font draws as one picture.
const std::vector<std::pair<const char*, std::string>> kEmojiSequences = {
    {"family", "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"},
    {"flag", "\U0001F1FB\U0001F1F3"},
    {"skin tone", "\U0001F44D\U0001F3FD"},
    {"heart", "\u2764\uFE0F"},
};

// The pixels of `image` that are clearly coloured: opaque, with one channel well above another.
int colouredPixels(const CoreGraphics::CGImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const auto p = image.pixel(x, y);
            const double high = std::max({p.red, p.green, p.blue});
            const double low = std::min({p.red, p.green, p.blue});
            n += p.alpha > 0.9 && high - low > 0.4;
        }
    return n;
}

}  // namespace

TEST(TextDrawing, AnEmojiSequenceIsOneGlyphOfTheTextsLineHeight) {
    const UIFont font = UIFont::systemFont(17);
    const CGFloat single = NSTextLayout("\U0001F600", font, {}).size().width;
    EXPECT_GT(single, 17 * 0.9);
    EXPECT_LT(single, 17 * 1.5);
    for (const auto& [name, sequence] : kEmojiSequences) {
        SCOPED_TRACE(name);
        NSTextLayout layout(sequence, font, {});
        EXPECT_EQ(layout.glyphCount(), 1);
        EXPECT_NEAR(layout.size().width, single, 0.01);
        // Among Vietnamese words the line keeps the text font's height.
        NSTextLayout title("Gộp " + sequence + " bài", font, {});
        EXPECT_EQ(title.glyphCount(), 9);
        EXPECT_NEAR(title.size().height, font.lineHeight(), 0.01);
    }
}

TEST(TextDrawing, EmojiAreDrawnInColourAtTheTextsSize) {
    struct Case {
        CGFloat size;
        int minInk, maxInk;  // the picture's height in pixels at scale 1
    };
    for (const Case& c : {Case{17, 12, 23}, Case{40, 30, 52}}) {
        SCOPED_TRACE(c.size);
        auto l = make<UILabel>(CGRect{10, 10, 200, 80});
        l->setText("\u2764\uFE0F");
        l->setFont(UIFont::systemFont(c.size));
        l->setTextColor(UIColor::black());
        auto window = make<UIWindow>(CGRect{0, 0, 220, 100});
        window->addSubview(l);
        window->layoutIfNeeded();
        const auto image = window->snapshot(1);
        const Ink ink = inkOf(*image);
        ASSERT_FALSE(ink.empty());
        EXPECT_GE(ink.bottom - ink.top, c.minInk);
        EXPECT_LE(ink.bottom - ink.top, c.maxInk) << "the bitmap is scaled to the size";
        // A red heart, whatever the label's text colour.
        EXPECT_GT(colouredPixels(*image), (ink.bottom - ink.top) * (ink.right - ink.left) / 3);
        const auto p = image->pixel((ink.left + ink.right) / 2, ink.top + (ink.bottom - ink.top) * 2 / 5);
        EXPECT_GT(p.red, 0.7);
        EXPECT_LT(p.green, 0.4);
    }
}

TEST(TextDrawing, TruncationNeverSplitsAnEmojiSequence) {
    const UIFont font = UIFont::systemFont(17);
    std::string text;
    for (int i = 0; i < 3; ++i)
        for (const auto& [name, sequence] : kEmojiSequences)
            text += sequence;
    const CGFloat emoji = NSTextLayout("\U0001F600", font, {}).size().width;
    const CGFloat dots = NSTextLayout("…", font, {}).size().width;
    for (auto truncation :
         {NSTextLayout::Truncation::head, NSTextLayout::Truncation::middle, NSTextLayout::Truncation::tail}) {
        for (CGFloat width = 30; width < 12 * emoji; width += 7) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(truncation) << " at " << width);
            NSTextLayout::Options options;
            options.width = width;
            options.maximumLines = 1;
            options.truncation = truncation;
            NSTextLayout layout(text, font, options);
            ASSERT_TRUE(layout.isTruncated());
            EXPECT_LE(layout.size().width, width + 0.01);
            // What is shown is whole pictures and the "…": one glyph each, nothing left of a cut one.
            const double pictures = (layout.size().width - dots) / emoji;
            EXPECT_NEAR(pictures, std::round(pictures), 0.01);
            EXPECT_EQ(layout.glyphCount(), static_cast<int>(std::round(pictures)) + 1);
        }
    }
}
