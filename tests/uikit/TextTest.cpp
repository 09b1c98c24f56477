/*
 * Checks text measuring and wrapping, labels, HTML import, attributed strings and text entry
 * against expected values. The layout tests mostly derive their numbers from font measurements, so
 * they hold whatever the glyph widths are, while the HTML tests compare the imported string first
 * and then look at attributes by character position. Positions and ranges count UTF-16 units, so
 * an index has to be worked out from the imported text and not from the markup. The keyboard tests
 * share a fixture that puts a field in a window and records notifications in the order they
 * arrive; time passes there when the test advances the main run loop.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "uikit/HTMLTextImporter.h"
#include "uikit/NSStringDrawing.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UILabel.h"
#include "uikit/UITextField.h"
#include "uikit/UITextView.h"
#include "uikit/UIWindow.h"

using namespace UIKit;

TEST(TextMetrics, WrappingAndLineHeightFollowTheEngine) {
    const UIFont f = UIFont::systemFont(10);
    const CGFloat line = f.lineHeight();
    // Measures a text on a single line, so the expected widths below follow from the font and not
    // from fixed numbers.
    auto w = [&](const std::string& t) { return NSStringDrawing::width(t, f); };
    struct Case {
        const char* text;
        // The room offered for wrapping; 0 sets no limit, which is why "abcd" stays on one line.
        CGFloat width;
        CGFloat expectedWidth;
        int lines;
        const char* why;
    };
    // For "abcdefgh" the room holds four letters and half a point more, so the lines are "abcd"
    // and "efgh" and the size is as wide as the first. The two-line "ab cd" has room for "ab" plus
    // one point, and the wider of the two words sets the width.
    const std::vector<Case> cases = {
        {"abcd", 0, w("abcd"), 1, "no width: one line"},
        {"ab cd", 1000, w("ab cd"), 1, "fits"},
        {"ab cd", w("ab") + 1, std::max(w("ab"), w("cd")), 2, "wraps at the space, which takes no room"},
        {"abcdefgh", w("abcd") + 0.5, w("abcd"), 2, "an over-long word breaks between characters"},
        {"ab\ncd ef", 0, w("cd ef"), 2, "line breaks always break"},
        {"Vie\u0302\u0323t", 0, w("Việt"), 1, "combining marks compose with their letter"},
        {"", 100, 0, 0, "empty"},
    };
    for (const auto& c : cases) {
        const CGSize size =
            NSStringDrawing::boundingRect(c.text, {c.width, CGFloatGreatestFiniteMagnitude}, f).size;
        EXPECT_NEAR(size.width, c.expectedWidth, 0.01) << c.why;
        // The height is a whole number of line heights and is not rounded here, unlike a label's
        // size. The empty text has 0 lines and so no height.
        EXPECT_NEAR(size.height, c.lines * line, 0.01) << c.why;
    }
    // The space at the break belongs to neither line: the first is "ab", not "ab ".
    EXPECT_EQ(NSStringDrawing::lines("ab cd", w("ab") + 1, f)[0].text, "ab");
    EXPECT_GT(w("ab"), w("a"));
    // Noto Sans: ascender 1.069 and descender 0.293 of the size.
    EXPECT_NEAR(UIFont::systemFont(17).lineHeight(), 23.15, 0.01);
}

TEST(TextMetrics, AttributedRunsMeasureWithTheirOwnFonts) {
    // The two runs carry sizes 10 and 20, and the size 17 passed to boundingRect shows up in
    // neither the width nor the height, since both runs bring their own font.
    NSAttributedString s("ab", NSAttributes::withFont(UIFont::systemFont(10)));
    s.append("cd", NSAttributes::withFont(UIFont::systemFont(20)));
    const CGSize size = NSStringDrawing::boundingRect(s, {0, 0}, UIFont::systemFont(17)).size;
    EXPECT_NEAR(size.width,
                NSStringDrawing::width("ab", UIFont::systemFont(10)) +
                    NSStringDrawing::width("cd", UIFont::systemFont(20)),
                0.5);
    EXPECT_NEAR(size.height, UIFont::systemFont(20).lineHeight(), 0.01);  // the tallest font sets the line
    // "bc" straddles the seam between the runs, so both are cut: "a", "b", "c", "d". The middle
    // two are both red but stay apart because their fonts differ, which gives four runs.
    s.addAttributes(NSAttributes::withColor(UIColor::red()), rangeOf(s.string(), "bc"));
    ASSERT_EQ(s.runs().size(), 4u);
    EXPECT_EQ(s.attributesAt(1).foregroundColor, UIColor::red());
    // Adding a colour must leave the font that was already there.
    EXPECT_EQ(s.attributesAt(1).font, UIFont::systemFont(10));
    EXPECT_FALSE(s.attributesAt(3).foregroundColor);
}

TEST(TextMetrics, UTF16RangesCountSurrogatePairsAsTwo) {
    std::string text = "a\U0001F3B5b";
    // The note lies above U+FFFF and takes two units: 1 for "a", 2 for the note, 1 for "b". So "b"
    // starts at 3, and the range {1, 2} covers the whole note.
    EXPECT_EQ(utf16Length(text), 4u);
    EXPECT_EQ(rangeOf(text, "b"), (NSRange{3, 1}));
    EXPECT_EQ(replacingRange(text, {1, 2}, "-"), "a-b");
    // The range of the last character spans both halves of the pair, so deleting by it cannot
    // leave half a character behind.
    EXPECT_EQ(lastScalarRange("x\U0001F3B5"), (NSRange{1, 2}));
}

TEST(Label, SizeToFitWrapsAtTheCurrentWidthInWholePoints) {
    const UIFont f = UIFont::systemFont(10);
    const CGFloat line = f.lineHeight();
    auto label = make<UILabel>(CGRect{0, 0, 100, 10});
    label->setFont(f);
    // 0 lines means no limit, so from here the frame's width decides where the text wraps.
    label->setNumberOfLines(0);
    label->setText("xin chao cac ban");
    label->sizeToFit();
    const CGFloat whole = NSStringDrawing::width("xin chao cac ban", f);
    // The frame starts 100 points wide and shrinks to the text; both sides are rounded up so that
    // no part of the text is cut off.
    EXPECT_EQ(label->frame(), (CGRect{0, 0, std::ceil(whole), std::ceil(line)}));
    const CGFloat half = NSStringDrawing::width("xin chao", f);
    // One point more than "xin chao" needs, which is too little for a third word: the next
    // sizeToFit gives "xin chao" over "cac ban".
    label->setFrame({0, 0, std::ceil(half) + 1, 10});
    label->sizeToFit();
    EXPECT_EQ(label->frame().size,
              (CGSize{std::ceil(std::max(half, NSStringDrawing::width("cac ban", f))), std::ceil(2 * line)}));
    // With a single line the intrinsic size is that of the whole text again, although the frame is
    // still narrowed to two lines' width.
    label->setNumberOfLines(1);
    EXPECT_EQ(label->intrinsicContentSize(), (CGSize{std::ceil(whole), std::ceil(line)}));
}

// Labels remember sizes they measured; each step changes one thing the size depends on and must be
// measured again, and a second label showing what the first showed gets the same size.
TEST(Label, SizeFollowsEachChangeOfTextFontWidthAndLines) {
    const UIFont small = UIFont::systemFont(10);
    // Fits two short words and a point more. Four words therefore take two lines and six take
    // three, which gives the limit of two lines in the fourth step something to cut.
    const CGFloat half = std::ceil(NSStringDrawing::width("xin chao", small)) + 1;
    struct Step {
        const char* text;
        UIFont font;
        CGFloat width;
        int lines;
        const char* why;
    };
    const std::vector<Step> steps = {
        {"xin chao cac ban", small, 1000, 0, "one line within a wide label"},
        {"xin chao cac ban", small, half, 0, "narrower: wraps"},
        {"xin chao cac ban xin chao", small, half, 0, "three lines"},
        {"xin chao cac ban xin chao", small, half, 2, "at most two lines"},
        {"xin chao cac ban", small, half, 1, "one line: never wraps"},
        {"xin chao cac ban", UIFont::systemFont(14), half, 1, "larger size"},
        {"xin chao cac ban", UIFont::boldSystemFont(14), half, 1, "another face"},
        {"xin chao", UIFont::boldSystemFont(14), half, 1, "another text"},
        {"", UIFont::boldSystemFont(14), half, 1, "no text"},
        {"xin chao cac ban", small, 1000, 0, "back to the first"},
    };
    // One label goes through all the steps in order, so a size remembered too long would show up
    // in the next step. Keep the steps differing in one thing at a time, or a failure no longer
    // tells which change was missed.
    auto label = make<UILabel>();
    for (const auto& step : steps) {
        label->setText(std::string(step.text));
        label->setFont(step.font);
        label->setNumberOfLines(step.lines);
        // The expected size is built from the lines themselves. A single-line label is measured
        // with width 0, that is without wrapping, and a line count of 0 is passed on as no limit.
        const CGSize s = NSStringDrawing::sizeOfLines(
            NSStringDrawing::lines(step.text, step.lines == 1 ? 0 : step.width, step.font),
            static_cast<std::size_t>(std::max(step.lines, 0)));
        // An empty label takes no room.
        const CGSize expected = *step.text ? CGSize{std::ceil(s.width), std::ceil(s.height)} : CGSize{};
        EXPECT_EQ(label->sizeThatFits({step.width, 1000}), expected) << step.why;
        // A fresh label has measured nothing of its own, so it shows that whatever is shared
        // between labels matches the text, font, width and line count asked for.
        auto other = make<UILabel>();
        other->setText(std::string(step.text));
        other->setFont(step.font);
        other->setNumberOfLines(step.lines);
        EXPECT_EQ(other->sizeThatFits({step.width, 1000}), expected) << step.why;
    }
}

TEST(Label, LayoutUsesTheOverridableTextRectAndCentresVertically) {
    // Moves the left edge in by 5 and takes 5 off the width, so the right edge stays where it was.
    struct Inset : UILabel {
        CGRect textRect(const CGRect& bounds, int lines) const override {
            return UILabel::textRect(
                {bounds.origin.x + 5, bounds.origin.y, bounds.size.width - 5, bounds.size.height}, lines);
        }
    };
    auto label = make<Inset>();
    label->setFrame({0, 0, 200, 40});
    label->setFont(UIFont::systemFont(10));
    label->setText("abc");
    // Layout is what records the drawn rectangle, so it has to run before lastDrawnTextRect is
    // read.
    label->layoutIfNeeded();
    const CGFloat h = std::ceil(UIFont::systemFont(10).lineHeight());
    // The text starts at the inset of 5, and the room left over in the 40 points of height is
    // split equally above and below the rounded line height.
    EXPECT_EQ(label->lastDrawnTextRect(),
              (CGRect{5, (40 - h) / 2, std::ceil(NSStringDrawing::width("abc", UIFont::systemFont(10))), h}));
}

TEST(HTMLImport, PlainTextTable) {
    struct Case {
        const char* html;
        const char* text;
    };
    // Blocks are separated by one line break however their edges meet: "a" in a div, a loose "b"
    // and two list items give "a\nb\nc\nd". Runs of white space shrink to one space and vanish at
    // the ends, while a no-break space survives.
    std::vector<Case> cases = {
        {"Hello", "Hello"},
        {"a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos;", "a & b <c> \"d\" 'e'"},
        {"x&nbsp;y", "x\u00A0y"},
        {"&#65;&#x42;&#x1F3B5;", "AB\U0001F3B5"},
        {"&unknown; & alone", "&unknown; & alone"},
        {"one<br>two<br/>three<BR />four", "one\ntwo\nthree\nfour"},
        {"<p>first</p><p>second</p>", "first\nsecond"},
        {"<div>a</div>b<ul><li>c</li><li>d</li></ul>", "a\nb\nc\nd"},
        {"  lots \n of\t\tspace  ", "lots of space"},
        {"<html><head><title>T</title><style>p{color:red}</style></head><body>Body</body></html>", "Body"},
        {"before<script>alert('x<y')</script>after", "beforeafter"},
        {"keep<!-- a comment -->going", "keepgoing"},
        {"Lời bài hát<br>Câu hai", "Lời bài hát\nCâu hai"},
        {"text then <b unclosed", "text then"},
        {"<script>never closed", ""},
        {"open <!-- never closed", "open"},
        {"<p>line</p>\n", "line"},
        // As a browser reads the page: a quoted value holds any character, every named entity is known,
        // end tags left out are implied, raw text never shows whatever it holds.
        {"<a href=\"/x\" title=\"a > b\">link</a>", "link"},
        {"<img src='x.png' alt=\"<b>\">after", "after"},
        {"caf&eacute; &hellip; &euro;5 &Delta;", "caf\u00E9 \u2026 \u20AC5 \u0394"},
        {"<p>one<p>two<ul><li>three<li>four</ul>five", "one\ntwo\nthree\nfour\nfive"},
        {"<table><tr><td>a<tr><td>b</table>", "a\nb"},
        {"<div><b>bold <i>both</div>plain", "bold both\nplain"},
        {"a<style>p > b { color: red }</style>b<script>if (1 < 2) document.write('</p>x')</script>c", "abc"},
        {"<SCRIPT type=\"text/javascript\">var s = '<p>never</p>';</SCRIPT>shown", "shown"},
        {"<meta charset=\"iso-8859-1\">L\u1EDDi", "L\u1EDDi"},
    };
    for (const auto& c : cases) {
        auto s = NSAttributedString::fromHTML(c.html);
        // Unfinished markup still imports, so each of these must give a string. The check stops
        // the test before an absent one is dereferenced.
        ASSERT_TRUE(s) << c.html;
        EXPECT_EQ(s->string(), c.text) << c.html;
    }
}

TEST(HTMLImport, StyledRuns) {
    auto s = NSAttributedString::fromHTML(
        "<p style=\"text-align:center\"><b>Bold</b> <font color=\"cyan\">sea</font> "
        "<span style=\"font-family: SFProDisplay-Bold; font-size: 20px\">big</span></p>");
    ASSERT_TRUE(s);
    // The positions used below: "Bold" is 0 to 3, a space is at 4, "sea" starts at 5 and "big" at
    // 9.
    EXPECT_EQ(s->string(), "Bold sea big");
    // With no size in the markup the text takes 12 points, which the bold element keeps.
    EXPECT_EQ(s->attributesAt(0).font, UIFont::boldSystemFont(12));
    EXPECT_EQ(s->attributesAt(0).alignment, NSTextAlignment::center);
    EXPECT_EQ(s->attributesAt(5).foregroundColor, UIColor::cyan());
    EXPECT_EQ(s->attributesAt(9).font, UIFont::named("SFProDisplay-Bold", 20));
    // The space after the bold element lies outside it and has the plain face.
    EXPECT_EQ(s->attributesAt(4).font, UIFont::systemFont(12));
}

// Headings are bold and larger; a link keeps its address, and the space written before it is not part
// of it (it would be underlined).
TEST(HTMLImport, HeadingsAndLinks) {
    // The address is written with a space on either side; the link attribute holds it without
    // them.
    auto s =
        NSAttributedString::fromHTML("<h1>Tựa</h1><h3>Phụ</h3>Xem <a href=\" /gioi-thieu \">trang</a> nhé");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->string(), "Tựa\nPhụ\nXem trang nhé");
    // A first-level heading is twice the base size of 12; the third-level one below is 1.17 times
    // it, or 14.04.
    EXPECT_EQ(s->attributesAt(0).font, UIFont::boldSystemFont(24));
    EXPECT_EQ(s->attributesAt(4).font, UIFont::boldSystemFont(12 * 1.17));
    // "Tựa\n" and "Phụ\n" take 4 units each and "Xem " another 4, so the link starts at 12. It is
    // 5 long, which puts the spaces on either side at 11 and 17.
    const std::size_t link = 8 + 4;
    EXPECT_EQ(s->attributesAt(link).link, "/gioi-thieu");
    EXPECT_EQ(s->attributesAt(link).underline, true);
    EXPECT_NE(s->attributesAt(link).foregroundColor, UIColor::black());
    for (std::size_t space : {link - 1, link + 5}) {
        EXPECT_EQ(s->attributesAt(space).link, std::nullopt) << space;
        EXPECT_EQ(s->attributesAt(space).underline, std::nullopt) << space;
    }
}

TEST(AttributedText, AppendingMergesRunsOnlyWhereTheyMeet) {
    const auto red = NSAttributes::withColor(UIColor::red());
    const auto blue = NSAttributes::withColor(UIColor::blue());
    // Gives the runs' texts, which show where the string is split; string() looks the same whether
    // or not runs were merged.
    auto runsOf = [](const NSAttributedString& s) {
        std::vector<std::string> texts;
        for (const auto& r : s.runs())
            texts.push_back(r.text);
        return texts;
    };
    struct Case {
        const char* what;
        NSAttributedString start;
        NSAttributedString added;
        std::vector<std::string> runs;
    } cases[] = {
        {"alike at the seam", NSAttributedString("ab", red), NSAttributedString("cd", red), {"abcd"}},
        {"different at the seam",
         NSAttributedString("ab", red),
         NSAttributedString("cd", blue),
         {"ab", "cd"}},
        {"nothing added", NSAttributedString("ab", red), NSAttributedString(), {"ab"}},
        {"onto nothing", NSAttributedString(), NSAttributedString("cd", blue), {"cd"}},
    };
    // Taken by non-const reference because append changes the starting string in place.
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.start.append(c.added);
        EXPECT_EQ(runsOf(c.start), c.runs);
    }
    NSAttributedString twice("a", red);
    twice.append("b", blue);
    // Appending a string to itself reads the runs that it is adding to, so the source must not
    // change halfway. At the seam a blue "b" meets a red "a", so nothing merges and the two runs
    // become four.
    twice.append(twice);
    EXPECT_EQ(twice.string(), "abab");
    EXPECT_EQ(runsOf(twice), (std::vector<std::string>{"a", "b", "a", "b"}));
    EXPECT_EQ(twice.attributesAt(2).foregroundColor, UIColor::red());
}

// A song's whole karaoke text is imported again at every highlight: a long one with a style per line
// is imported in time that grows with its length, not with its square.
TEST(HTMLImport, ManyStyledLinesImportInLinearTime) {
    std::string html;
    constexpr int lines = 20000;
    // Even lines are bold and cyan, odd ones plain and white, so neighbouring lines cannot merge
    // into one run.
    for (int i = 0; i < lines; ++i)
        html += std::string(i % 2 ? "<font color=\"white\">" : "<b><font color=\"cyan\">") + "dòng " +
                std::to_string(i) + (i % 2 ? "</font>" : "</font></b>") + "<br/>";
    const auto started = std::chrono::steady_clock::now();
    auto s = NSAttributedString::fromHTML(html);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE(s);
    // At least one run per line proves that the styles were kept; importing quickly by dropping
    // them would not pass.
    EXPECT_GE(s->runs().size(), static_cast<std::size_t>(lines));
    // The limit is loose on purpose of machine speed: it tells linear growth from quadratic and
    // does not measure performance.
    EXPECT_LT(seconds, 30.0) << "minutes when each append merged the whole string again";
}

// A page of scripts among its text (the service's pages carry many): read in time that grows with its
// size, not with its size times its scripts.
TEST(HTMLImport, APageOfManyScriptsImportsInLinearTime) {
    std::string html = "<html><head><title>Trang</title></head><body>";
    constexpr int scripts = 4000;
    // 4000 scripts of 900 letters make 3.6 million bytes, above the 3,145,728 checked below. The
    // filler letter occurs nowhere in the page's visible text, so finding a single "x" afterwards
    // means that script text leaked in.
    const std::string code(900, 'x');
    for (int i = 0; i < scripts; ++i)
        html += "<p>\u0110o\u1EA1n " + std::to_string(i) + "</p><script>var s = '" + code + "';</script>";
    html += "</body></html>";
    ASSERT_GT(html.size(), 3u << 20);
    const auto started = std::chrono::steady_clock::now();
    auto s = NSAttributedString::fromHTML(html);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->string().find('x'), std::string::npos);
    // The last paragraph is numbered 3999; finding it shows that the import went through to the
    // end of the page.
    EXPECT_NE(s->string().find("\u0110o\u1EA1n 3999"), std::string::npos);
    EXPECT_LT(seconds, 30.0) << "minutes when each script looked through the whole page again";
}

// A link keeps its address and its style whatever its other attributes hold.
TEST(HTMLImport, ALinksQuotedAttributesStayInItsTag) {
    // The ">" inside the quoted title must not close the tag, or the rest of the tag would turn
    // into text. The entity in the address is decoded as it is in text, so "&amp;" ends up as "&".
    auto s = NSAttributedString::fromHTML("Xem <a title=\"a > b\" href='/gioi-thieu?a=1&amp;b=2'>trang</a>.");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->string(), "Xem trang.");
    EXPECT_EQ(s->attributesAt(4).link, "/gioi-thieu?a=1&b=2");
    EXPECT_EQ(s->attributesAt(4).underline, true);
    // "Xem " and "trang" fill positions 0 to 8, so 9 is the full stop just after the link.
    EXPECT_EQ(s->attributesAt(9).link, std::nullopt);
}

// The room a page keeps around its blocks, where they begin and end: text outside any element is no
// paragraph of the page's (whatever the parser makes of it), so it keeps no room.
TEST(HTMLImport, OnlyThePagesOwnBlocksKeepRoom) {
    // A mark's position counts the line break that closes a block, even at the end of the page. In
    // "Lời<h1>T</h1>" the heading starts at 4, after "Lời" and a break, and ends at 6, after "T"
    // and its own break. The base size is 10, so the heading is 20 and keeps 0.67 of that. Two
    // adjoining paragraphs give two marks at the same position: the end of one and the start of
    // the next.
    struct Case {
        const char* html;
        std::vector<std::pair<std::size_t, CGFloat>> marks;  // where, and the room kept
    } cases[] = {
        {"Lời mở đầu<div>khối</div>", {}},
        {"Lời<h1>T</h1>", {{4, 20 * 0.67}, {6, 20 * 0.67}}},
        {"<p>Lời</p><div>khối</div>", {{0, 10}, {4, 10}}},
        {"<P class=\"x\">a<p >b", {{0, 10}, {2, 10}, {2, 10}, {4, 10}}},
        {"a &gt;<ul><li>b</ul>", {{4, 10}, {6, 10}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        auto page = HTMLTextImporter::convertPage(c.html, 10);
        ASSERT_TRUE(page);
        std::vector<std::pair<std::size_t, CGFloat>> marks;
        for (const auto& mark : page->marks)
            marks.emplace_back(mark.location, mark.gap);
        // The count has to match before the loop below indexes the expected marks with the same i.
        ASSERT_EQ(marks.size(), c.marks.size());
        for (std::size_t i = 0; i < marks.size(); ++i) {
            EXPECT_EQ(marks[i].first, c.marks[i].first) << i;
            EXPECT_NEAR(marks[i].second, c.marks[i].second, 1e-9) << i;
        }
    }
}

TEST(HTMLImport, BoldTakesTheBoldFaceOfTheSpansFamily) {
    // Registered before any import, because the bold face is looked for among the known fonts.
    // "Unknown-Regular" is left unregistered, so its bold text falls back to the bold system font
    // at the span's size of 14.
    UIFont::registerFont("Montserrat-Regular");
    UIFont::registerFont("Montserrat-Bold");
    UIFont::registerFont("SourceSansPro-Regular");  // a family without a bold face here
    struct Case {
        const char* html;
        std::optional<UIFont> bold;  // of the text "b"
    } cases[] = {
        {"<span style=\"font-family: SFProDisplay-Regular; font-size: 15.0\">a <b>b</b></span>",
         UIFont::named("SFProDisplay-Bold", 15)},
        {"<span style=\"font-family: Montserrat-Regular; font-size: 14\">a <strong>b</strong></span>",
         UIFont::named("Montserrat-Bold", 14)},
        {"<b>a <span style=\"font-family: Montserrat-Regular; font-size: 14\">b</span></b>",
         UIFont::named("Montserrat-Bold", 14)},
        {"<span style=\"font-family: SourceSansPro-Regular; font-size: 14\">a <b>b</b></span>",
         UIFont::named("SourceSansPro-Regular", 14)},
        {"a <b>b</b>", UIFont::boldSystemFont(12)},
        {"<span style=\"font-family: Unknown-Regular; font-size: 14\">a <b>b</b></span>",
         UIFont::boldSystemFont(14)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        auto s = NSAttributedString::fromHTML(c.html);
        ASSERT_TRUE(s);
        ASSERT_EQ(s->string(), "a b");
        // The text is "a b" in each case, so position 2 is the letter that is bold in the markup,
        // whichever of the two elements is the outer one.
        EXPECT_EQ(s->attributesAt(2).font, c.bold);
    }
}

TEST(HTMLImport, EncodingsAndFailures) {
    // The length is given because the text holds zero bytes, at which a plain C string would end:
    // two bytes of byte order mark and two for each of the two letters.
    std::string utf16le(
        "\xFF\xFE"
        "H\0i\0",
        6);
    auto s = NSAttributedString::fromHTML(utf16le);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->string(), "Hi");
    std::string error;
    // C3 opens a two-byte UTF-8 sequence and 28 cannot continue it, so the import fails and fills
    // in the error.
    EXPECT_FALSE(NSAttributedString::fromHTML("bad \xC3\x28 bytes", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(NSAttributedString::fromHTML(std::string("\xFF\xFE\x00\xD8", 4)));  // lone surrogate
    // Empty input is a success with an empty string, unlike the two undecodable inputs above.
    EXPECT_EQ(NSAttributedString::fromHTML("")->string(), "");
}

namespace {
// Puts a text field in a key window 375 by 667 points and keeps a copy of each of the four
// keyboard notifications, in the order they were posted.
class KeyboardScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        window = make<UIWindow>(CGRect{0, 0, 375, 667});
        window->makeKeyAndVisible();
        field = make<UITextField>(CGRect{10, 10, 200, 30});
        window->addSubview(field);
        // The observers capture this fixture, so their registrations are kept in its own bag and
        // do not outlive the test by being held elsewhere.
        for (const auto& name : {UIKeyboardWillShowNotification, UIKeyboardDidShowNotification,
                                 UIKeyboardWillHideNotification, UIKeyboardDidHideNotification})
            bag.add(Foundation::NotificationCenter::defaultCenter().addObserver(
                name, nullptr, [this](const Foundation::Notification& n) { seen.push_back(n); }));
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& n : seen)
            out.push_back(n.name);
        return out;
    }
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UITextField> field;
    Foundation::ObserverBag bag;
    std::vector<Foundation::Notification> seen;
};
}  // namespace

TEST_F(KeyboardScreen, ShowAndHideCarryFramesAndDuration) {
    ASSERT_TRUE(field->becomeFirstResponder());
    ASSERT_EQ(names(), (std::vector<std::string>{UIKeyboardWillShowNotification}));
    // A reference into the vector of notifications. Later posts append to that vector and may move
    // its elements, so the reference is used up before the clock advances.
    const auto& show = seen[0];
    // The keyboard is 260 high and ends at the window's bottom: 667 - 260 = 407. It begins at 667,
    // just below the visible area.
    EXPECT_EQ(*show.value<CGRect>(UIKeyboardFrameEndUserInfoKey), (CGRect{0, 407, 375, 260}));
    EXPECT_EQ(*show.value<CGRect>(UIKeyboardFrameBeginUserInfoKey), (CGRect{0, 667, 375, 260}));
    EXPECT_EQ(*show.value<double>(UIKeyboardAnimationDurationUserInfoKey), 0.25);
    // The notification that the keyboard has been shown comes when the animation's 0.25 seconds
    // have passed on the run loop, not when the field takes the focus.
    Foundation::RunLoop::main().advance(0.25);
    EXPECT_EQ(names().back(), UIKeyboardDidShowNotification);

    auto second = make<UITextField>(CGRect{10, 50, 200, 30});
    window->addSubview(second);
    second->becomeFirstResponder();
    EXPECT_EQ(seen.size(), 2u) << "moving between fields keeps the keyboard up";
    EXPECT_TRUE(second->isFirstResponder());

    // A first responder that leaves its window gives up that role, and with no other field taking
    // over the keyboard goes down.
    second->removeFromSuperview();
    EXPECT_EQ(names().back(), UIKeyboardWillHideNotification);
    EXPECT_EQ(*seen.back().value<CGRect>(UIKeyboardFrameEndUserInfoKey), (CGRect{0, 667, 375, 260}));
    EXPECT_FALSE(window->firstResponder());
    EXPECT_FALSE(UIKeyboard::shared().isVisible());
}

TEST_F(KeyboardScreen, NumberPadHeightAndNoKeyboardOutsideAWindow) {
    auto loose = make<UITextField>(CGRect{0, 0, 10, 10});
    // A field outside a window can't become first responder, and the refusal posts nothing.
    EXPECT_FALSE(loose->becomeFirstResponder());
    EXPECT_TRUE(seen.empty());
    // Set before the field takes the focus, so the frame it announces is already that of the
    // number pad, 216 high instead of 260.
    field->keyboardType = UIKeyboardType::numberPad;
    field->becomeFirstResponder();
    EXPECT_EQ(seen.back().value<CGRect>(UIKeyboardFrameEndUserInfoKey)->size.height, 216);
    window->endEditing(true);
    EXPECT_EQ(names().back(), UIKeyboardWillHideNotification);
}

TEST_F(KeyboardScreen, SimulatedEditsPassTheDelegatesCheck) {
    struct Digits : UITextFieldDelegate {
        // Holds the ranges of refused edits too, since each is noted before the answer is given.
        std::vector<NSRange> ranges;
        bool shouldChangeCharacters(UITextField&, NSRange r, const std::string& s) override {
            ranges.push_back(r);
            return s.find_first_not_of("0123456789") == std::string::npos;
        }
    };
    auto digits = std::make_shared<Digits>();
    field->setDelegate(digits);
    int changes = 0;
    field->addAction([&](UIControl&, const UIEvent*) { ++changes; }, UIControlEventEditingChanged);
    // Typing asks the delegate once per character, so the "a" is refused on its own and "12"
    // remains. A paste is asked about as a whole, so "x9" is refused together with its digit.
    field->simulateTyping("1a2");
    EXPECT_EQ(field->text(), "12");
    EXPECT_FALSE(field->simulatePaste("x9"));
    field->simulateDelete();
    EXPECT_EQ(field->text(), "1");
    // Two accepted characters and one deletion; the refused edits send no event.
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(digits->ranges.back(), (NSRange{1, 1}));
    field->setText("999");  // code bypasses the delegate and sends nothing
    EXPECT_EQ(changes, 3);
    field->isSecureTextEntry = true;
    // Secure entry shows one bullet for each of the three characters of "999".
    EXPECT_EQ(field->dumpText(), "\u2022\u2022\u2022");
}

TEST_F(KeyboardScreen, TextViewReportsUserEditsOnly) {
    struct Watch : UITextViewDelegate {
        int changes = 0;
        void textViewDidChange(UITextView&) override { ++changes; }
    };
    auto watch = std::make_shared<Watch>();
    auto view = make<UITextView>(CGRect{0, 100, 300, 100});
    view->setDelegate(watch);
    int hooks = 0;
    view->onTextDidChange = [&](UITextView&) { ++hooks; };
    view->setText("code");
    view->simulateTyping("!");
    EXPECT_EQ(view->text(), "code!");
    EXPECT_EQ(watch->changes, 1);
    // The hook runs for text set by code as well as for typing, hence 2, whereas the delegate
    // hears of the typing alone, hence 1.
    EXPECT_EQ(hooks, 2);
    EXPECT_EQ(view->textContainer->lineFragmentPadding, 5);
}
