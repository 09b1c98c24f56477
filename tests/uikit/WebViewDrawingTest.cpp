/*
 * Draws HTML through a web view and judges the result by its pixels alone. A Page puts a web view
 * in a window and loads the markup, picture() lays it out and takes a snapshot, and pageInkOf
 * finds the pixels that a colour test picks. The first test compares each page with a plainer one,
 * so that the difference comes from the markup rather than from the font. The second keeps one web
 * view through scrolling and further loads.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "uikit/UIScrollView.h"
#include "uikit/UIWebView.h"
#include "uikit/UIWindow.h"

using namespace UIKit;

namespace {

constexpr CGSize kPageSize{320, 400};
constexpr CGFloat kMargin = 16;

// A web view filling a window, showing `html` laid out.
struct Page {
    explicit Page(const std::string& html) {
        window = make<UIWindow>(CGRect{{0, 0}, kPageSize});
        web = make<UIWebView>(CGRect{{0, 0}, kPageSize});
        window->addSubview(web);
        web->loadHTMLString(html, std::nullopt);
    }
    // Layout has to come first, or the snapshot could show the page before its views were sized.
    // At scale 1 a pixel is a point, so pixel boxes compare directly with kPageSize and kMargin.
    std::shared_ptr<CoreGraphics::CGImage> picture() const {
        window->layoutIfNeeded();
        return window->snapshot(1);
    }
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIWebView> web;
};

// The pixels of a picture that `take` picks, and the box around them (right and bottom exclusive).
struct PageInk {
    int count = 0;
    // The box starts inside out: left and top at 1048576, beyond the pictures used here, and right
    // and bottom at 0. The first picked pixel therefore sets all four through min and max. If none
    // is picked the box stays that way, which is why height() looks at count first.
    int left = 1 << 20, top = 1 << 20, right = 0, bottom = 0;
    int height() const { return count ? bottom - top : 0; }
};

PageInk pageInkOf(const CoreGraphics::CGImage& picture,
                  const std::function<bool(const CoreGraphics::CGColor&)>& take) {
    PageInk ink;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (take(picture.pixel(x, y))) {
                ++ink.count;
                ink.left = std::min(ink.left, x);
                ink.top = std::min(ink.top, y);
                // One past the pixel, so a single pixel at x = 10 gives left 10, right 11 and a
                // width of 1.
                ink.right = std::max(ink.right, x + 1);
                ink.bottom = std::max(ink.bottom, y + 1);
            }
    return ink;
}

// Less than half of white's sum of 3. Pure red or pure blue has the sum 1 and counts as dark too.
bool dark(const CoreGraphics::CGColor& c) {
    return c.red + c.green + c.blue < 1.5;
}
// Blue, also where an edge is drawn over white.
bool blue(const CoreGraphics::CGColor& c) {
    // Comparing two channels rather than testing one keeps blended edges: blue half mixed with
    // white is (0.5, 0.5, 1) and differs by 0.5, while white and grey differ by 0.
    return c.blue - c.red > 0.25;
}
bool red(const CoreGraphics::CGColor& c) {
    // Stricter than blue: red half mixed with white, (1, 0.5, 0.5), is left out, so the box
    // follows the solid parts of the strokes.
    return c.red > 0.6 && c.green < 0.4 && c.blue < 0.4;
}

}  // namespace

// Each page is drawn as a reader sees it, told by its picture beside that of a plainer page.
TEST(WebViewDrawing, HeadingsParagraphsBoldAndLinksShowAndScriptDoesNot) {
    const std::string words = "Lời bài hát";
    const std::string longParagraph =
        "<p>Nghe nhạc và xem video ca nhạc Việt Nam mọi lúc, mọi nơi, với những bài hát mới nhất của những "
        "ca sĩ được yêu thích nhất, từ sáng đến tối, Siêuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuudài.</p>";
    struct Case {
        const char* what;
        std::string html;
        std::string plainer;
        std::function<void(const CoreGraphics::CGImage& page, const CoreGraphics::CGImage& plainer)> check;
    } cases[] = {
        {"a heading is larger", "<h1>" + words + "</h1>", "<p>" + words + "</p>",
         [](const auto& page, const auto& plainer) {
             // The factor is 3 / 2 in whole numbers: if the plain words are 12 pixels high, the
             // heading must exceed 18.
             EXPECT_GT(pageInkOf(page, dark).height(), pageInkOf(plainer, dark).height() * 3 / 2);
         }},
        {"bold is heavier", "<p><b>" + words + "</b></p>", "<p>" + words + "</p>",
         [](const auto& page, const auto& plainer) {
             // A fifth more ink is asked for: 500 dark pixels in the plain words require more than
             // 600 in bold.
             EXPECT_GT(pageInkOf(page, dark).count, pageInkOf(plainer, dark).count * 6 / 5);
         }},
        {"a link is blue and underlined", "<p><a href=\"https://lyravontel.vn\">" + words + "</a></p>",
         "<p>" + words + "</p>",
         [](const auto& page, const auto& plainer) {
             EXPECT_GT(pageInkOf(page, blue).count, 50);
             // Without this check, coloured fringes on ordinary text could pass for a link.
             EXPECT_EQ(pageInkOf(plainer, blue).count, 0);
             // The underline: a row of blue as wide as the words.
             const auto link = pageInkOf(page, blue);
             int widest = 0;
             // Letters leave gaps, so a row of glyphs alone falls short of the width. The fullest
             // row must reach nine tenths of the box, 90 pixels of a box 100 wide.
             for (int y = link.top; y < link.bottom; ++y) {
                 int row = 0;
                 for (int x = link.left; x < link.right; ++x)
                     row += blue(page.pixel(x, y)) ? 1 : 0;
                 widest = std::max(widest, row);
             }
             EXPECT_GE(widest, (link.right - link.left) * 9 / 10) << "no underline";
         }},
        {"paragraphs keep room between them", "<p>Một</p><p>Hai</p>", "Một<br>Hai",
         [](const auto& page, const auto& plainer) {
             // Both pages have two lines, so the extra 10 pixels can come only from the space
             // between paragraphs.
             EXPECT_GE(pageInkOf(page, dark).height(), pageInkOf(plainer, dark).height() + 10);
         }},
        {"script and style are not shown",
         "<p>" + words +
             "</p><script>document.write('Chữ của script')</script><style>p { color: red }</style>",
         "<p>" + words + "</p>",
         [](const auto& page, const auto& plainer) {
             // Equal pixels also show that the style rule did not turn the paragraph red. The
             // assertion leaves the lambda at the first difference instead of reporting up to 320
             // * 400 = 128000 of them.
             for (int y = 0; y < page.height(); ++y)
                 for (int x = 0; x < page.width(); ++x)
                     ASSERT_EQ(page.pixel(x, y), plainer.pixel(x, y)) << x << ", " << y;
         }},
        {"a long paragraph wraps inside the margins", longParagraph, "<p>" + words + "</p>",
         [](const auto& page, const auto& plainer) {
             const auto ink = pageInkOf(page, dark);
             // One pixel of slack is allowed on either side: ink may run from 15 to 305.
             EXPECT_GE(ink.left, kMargin - 1);
             EXPECT_LE(ink.right, kPageSize.width - kMargin + 1);
             EXPECT_GT(ink.height(), pageInkOf(plainer, dark).height() * 4) << "four lines at least";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The temporary Page ends with this statement; the picture lives on through its own shared
        // pointer.
        const auto page = Page(c.html).picture();
        const auto plainer = Page(c.plainer).picture();
        // A blank page must stop here, because its top would still be 1048576 and pass the margin
        // check that follows.
        ASSERT_GT(pageInkOf(*page, dark).count, 0) << "a blank page";
        EXPECT_GE(pageInkOf(*page, dark).top, kMargin - 1) << "the first line cut at the top";
        c.check(*page, *plainer);
    }
}

// A page taller than the view scrolls to its last line, drawn whole above the bottom margin; the next
// page shows from its top, and an empty page leaves the view blank.
TEST(WebViewDrawing, ALongPageScrollsToItsLastLine) {
    std::string html = "<h1>Đầu trang</h1>";
    for (int i = 1; i <= 60; ++i)
        html += "<p>Đoạn " + std::to_string(i) + ": lời bài hát thứ " + std::to_string(i) + ".</p>";
    // The one red text on the page, so the red test finds this line alone.
    html += "<p><font color=\"red\">Dòng cuối cùng</font></p>";
    Page page(html);
    auto scroll = page.web->scrollView();
    ASSERT_TRUE(scroll);
    EXPECT_EQ(pageInkOf(*page.picture(), red).count, 0) << "the last line shows at the top";
    EXPECT_GT(scroll->contentSize().height, 5 * kPageSize.height);

    // Far more than the page is long, so the offset has to stop at its limit, the content height
    // less the 400 points in view.
    scroll->simulateDrag({0, -100 * kPageSize.height});
    EXPECT_EQ(scroll->contentOffset().y, scroll->contentSize().height - kPageSize.height);
    const auto last = pageInkOf(*page.picture(), red);
    ASSERT_GT(last.count, 0) << "the last line is not drawn";
    EXPECT_LE(last.bottom, kPageSize.height - kMargin);
    // With the bound above this puts the bottom of the line between 400 - 32 - 24 = 344 and 400 -
    // 16 = 384.
    EXPECT_GE(last.bottom, kPageSize.height - 2 * kMargin - 24) << "room left below the last line";

    page.web->loadHTMLString("<p>Trang khác</p>", std::nullopt);
    // The scroll view fetched before is still the one in use, and the load has to take it back
    // from the end of the old page.
    EXPECT_EQ(scroll->contentOffset().y, 0);
    const auto other = pageInkOf(*page.picture(), dark);
    EXPECT_GT(other.count, 0);
    EXPECT_LT(other.top, 3 * kMargin);

    page.web->loadHTMLString("", std::nullopt);
    EXPECT_EQ(pageInkOf(*page.picture(), dark).count, 0);
    // The old height must go as well, or the blank view could still be scrolled.
    EXPECT_EQ(scroll->contentSize().height, 0);
}
