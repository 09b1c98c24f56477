/*
 * Turns the bytes of an HTML page into attributed text. importHTML decodes them to UTF-8, and
 * PageReader feeds them to libxml2, whose callbacks arrive in page order. PageReader keeps a stack
 * of open elements and Builder a stack of their styles; a style pushed at an element's start must
 * be popped at its end, or the text after it takes the wrong style. Builder settles white space
 * and line breaks and counts the text in UTF-16 units, and that count places the image and spacing
 * marks when a Page is asked for.
 */
#include "uikit/HTMLTextImporter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <vector>

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>

namespace UIKit {

namespace {

std::string lower(std::string s) {
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return "";
    auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// UTF-16 (with a byte-order mark) to UTF-8; false on unpaired surrogates or an odd length.
bool utf16ToUTF8(std::string_view data, bool bigEndian, std::string& out) {
    if (data.size() % 2)
        return false;
    auto unit = [&](std::size_t i) {
        auto a = static_cast<unsigned char>(data[i]), b = static_cast<unsigned char>(data[i + 1]);
        return static_cast<char32_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
    };
    for (std::size_t i = 0; i < data.size(); i += 2) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF) {
            // The second half of a pair takes bytes i + 2 and i + 3, so both must exist.
            if (i + 3 >= data.size())
                return false;
            char32_t d = unit(i + 2);
            if (d < 0xDC00 || d > 0xDFFF)
                return false;
            // The units D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00);
            i += 2;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            // A low surrogate is valid just after a high one, and the branch above has already
            // consumed those.
            return false;
        }
        out += encodeUTF8(c);
    }
    return true;
}

// Knows the names listed and the form #rrggbb. Anything else gives no colour, and the callers then
// leave the colour unset.
std::optional<UIColor> parseColour(std::string v) {
    v = lower(trim(v));
    static const std::map<std::string, UIColor> names = {
        {"white", UIColor::white()},           {"black", UIColor::black()}, {"red", UIColor::red()},
        {"green", UIColor(0, 128 / 255.0, 0)}, {"blue", UIColor::blue()},   {"cyan", UIColor::cyan()},
        {"yellow", UIColor::yellow()},         {"gray", UIColor::gray()},   {"grey", UIColor::gray()},
        {"orange", UIColor(1, 165 / 255.0, 0)}};
    if (auto it = names.find(v); it != names.end())
        return it->second;
    // The digits are checked first because strtoul would stop quietly at a wrong character and
    // return what it had read so far.
    if (v.size() == 7 && v[0] == '#' && std::all_of(v.begin() + 1, v.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c));
        }))
        return UIColor::fromRGB(static_cast<std::uint32_t>(std::strtoul(v.c_str() + 1, nullptr, 16)));
    return std::nullopt;
}

// "Color: Red; font-size:14px" gives color = "Red" and font-size = "14px": names are lowered,
// values kept as written. A declaration without a colon is skipped, and a later one replaces an
// earlier one of the same name.
std::map<std::string, std::string> parseStyle(const std::string& style) {
    std::map<std::string, std::string> out;
    std::size_t start = 0;
    // The bound includes size() itself: after a closing semicolon start equals the size, substr
    // gives an empty declaration, and the loop ends there.
    while (start <= style.size()) {
        auto end = style.find(';', start);
        std::string decl = style.substr(start, end == std::string::npos ? std::string::npos : end - start);
        auto colon = decl.find(':');
        if (colon != std::string::npos)
            out[lower(trim(decl.substr(0, colon)))] = trim(decl.substr(colon + 1));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return out;
}

// Collects styled runs of text. White space is not written when it is read but held back until a
// word follows, so that a space before a line break or at the start of a line vanishes without any
// text having to be taken back.
class Builder {
  public:
    explicit Builder(CGFloat fontSize)
        : base_{UIFont::systemFont(fontSize),
                UIColor::black(),
                std::nullopt,
                std::nullopt,
                std::nullopt,
                std::nullopt,
                std::nullopt} {}

    // Text as written: each run of white space (raw line breaks too) is one space; a non-breaking
    // space is not white space.
    void text(std::string_view raw) {
        std::size_t at = 0;
        while (at < raw.size()) {
            const auto word = raw.find_first_of(" \t\n\r\f", at);
            // For "a  b" the first search stops at 1: "a" is written, the space is held, and at
            // moves to 3. The second search finds nothing, so the held space and then "b" are
            // written.
            if (word != at) {
                putPendingSpace();
                put(raw.substr(at, word == std::string_view::npos ? std::string_view::npos : word - at));
                if (word == std::string_view::npos)
                    break;
            }
            // A run of spaces may continue across elements; the style of its first space counts.
            if (!pendingSpace_)
                spaceAttributes_ = current();
            pendingSpace_ = true;
            at = raw.find_first_not_of(" \t\n\r\f", word);
            if (at == std::string_view::npos)
                break;
        }
    }
    // Adds a line break even at the start of a line, unlike blockStart, so two br elements in a
    // row leave an empty line.
    void lineBreak() {
        pendingSpace_ = false;
        put("\n");
    }
    // A block starts on a line of its own.
    void blockStart() {
        pendingSpace_ = false;
        if (!atLineStart())
            put("\n");
    }
    // When nested blocks end together, the first one breaks the line and the others find the break
    // already there.
    void blockEnd() {
        pendingSpace_ = false;
        if (!out_.empty() && !endsWithNewline())
            put("\n");
    }
    // The style of an element, within the one around it, until its end.
    void push(const NSAttributes& a) {
        NSAttributes merged = current();
        merged.merge(a);
        stack_.push_back(std::move(merged));
    }
    // The stack must not be empty here; PageReader calls this just for elements whose style it
    // pushed.
    void pop() { stack_.pop_back(); }
    std::size_t length() const { return length_; }
    const NSAttributes& current() const { return stack_.empty() ? base_ : stack_.back(); }

    // length_ is not lowered with the break removed here, so a mark set after the last block can
    // lie one unit beyond the end of the finished text.
    NSAttributedString finish() {
        // One trailing line break goes.
        if (endsWithNewline())
            out_.back().text.pop_back();
        NSAttributedString result;
        for (auto& r : out_)
            result.append(r.text, r.attributes);
        return result;
    }

  private:
    bool endsWithNewline() const {
        return !out_.empty() && !out_.back().text.empty() && out_.back().text.back() == '\n';
    }
    bool atLineStart() const { return out_.empty() || endsWithNewline(); }
    // A space keeps the style where it was written (the space before a link is not underlined).
    void putPendingSpace() {
        if (pendingSpace_ && !atLineStart())
            put(" ", spaceAttributes_);
        pendingSpace_ = false;
    }
    void put(std::string_view s) { put(s, current()); }
    // A byte of the form 10xxxxxx continues a character and is not counted. A first byte from 0xF0
    // up starts a four-byte character, which takes two units in UTF-16: "é" (C3 A9) counts 1,
    // U+1F600 (F0 9F 98 80) counts 2.
    void put(std::string_view s, const NSAttributes& a) {
        // Each character counted at its first byte (the text is valid UTF-8).
        for (unsigned char c : s)
            if ((c & 0xC0) != 0x80)
                length_ += c >= 0xF0 ? 2 : 1;
        // Text in the same style as the last run joins it, so a run ends where the style changes
        // and not where the parser happened to split the text.
        if (!out_.empty() && out_.back().attributes == a)
            out_.back().text += s;
        else
            out_.push_back({std::string(s), a});
    }

    NSAttributes base_;
    std::vector<NSAttributes> stack_;
    std::vector<NSAttributedString::Run> out_;
    bool pendingSpace_ = false;
    // Has a meaning just while pendingSpace_ is set.
    NSAttributes spaceAttributes_;
    std::size_t length_ = 0;  // of the text so far, in UTF-16 units
};

// Goes by the end of the name alone: "Helvetica-Bold" is bold here, "Arial-BoldMT" is not.
bool isBold(const UIFont& font) {
    const std::string& name = font.fontName();
    return name.size() >= 5 && name.compare(name.size() - 5, 5, "-Bold") == 0;
}

// The bold face of the font's own family: "<family>-Bold", the family being the name before its last
// "-" (".SFUI-Regular" gives the system's bold). A family without a bold face keeps the font.
UIFont boldOf(const UIFont& font) {
    if (isBold(font))
        return font;
    const std::string& name = font.fontName();
    const auto dash = name.rfind('-');
    const std::string family = dash == std::string::npos ? name : name.substr(0, dash);
    return UIFont::named(family + "-Bold", font.pointSize()).value_or(font);
}

// A heading's size, in the size of the text around it (none for other tags).
std::optional<CGFloat> headingScale(const std::string& tag) {
    static const std::map<std::string, CGFloat> scales = {{"h1", 2}, {"h2", 1.5},  {"h3", 1.17},
                                                          {"h4", 1}, {"h5", 0.83}, {"h6", 0.67}};
    if (auto it = scales.find(tag); it != scales.end())
        return it->second;
    return std::nullopt;
}

// The room kept before and after a block, in its own text size.
CGFloat blockMargin(const std::string& tag) {
    // The factors apply to the block's own size, after a heading's scaling: an h1 in 12-point text
    // is 24 points high and keeps 24 * 0.67 = 16.08. A tag not listed gives 0, for which gap sets
    // no mark.
    static const std::map<std::string, CGFloat> margins = {{"p", 1},     {"ul", 1},    {"ol", 1},
                                                           {"h1", 0.67}, {"h2", 0.83}, {"h3", 1},
                                                           {"h4", 1.33}, {"h5", 1.67}, {"h6", 2.33}};
    auto it = margins.find(tag);
    return it == margins.end() ? 0 : it->second;
}

// Returns just what the element itself sets; Builder::push lays it over the surrounding style. The
// style attribute is read last, so its colour and font replace those set by the tag.
NSAttributes styleFor(const std::string& tag, const std::map<std::string, std::string>& attrs,
                      const NSAttributes& current) {
    NSAttributes a;
    CGFloat size = current.font ? current.font->pointSize() : HTMLTextImporter::baseFontSize;
    const UIFont font = current.font ? *current.font : UIFont::systemFont(size);
    const auto heading = headingScale(tag);
    // Takes in the surrounding font too, so that a new font family inside bold text is also given
    // in bold.
    const bool bold = tag == "b" || tag == "strong" || heading || (current.font && isBold(*current.font));
    if (tag == "b" || tag == "strong")
        a.font = boldOf(font);
    if (heading) {
        size *= *heading;
        a.font = boldOf(font.withSize(size));
    }
    if (tag == "a") {
        // An anchor with no address, or a blank one, keeps the look of the text around it.
        if (auto it = attrs.find("href"); it != attrs.end() && !trim(it->second).empty()) {
            a.link = trim(it->second);
            a.foregroundColor = UIColor::fromRGB(0x0B57D0);
            a.underline = true;
        }
    }
    if (tag == "font") {
        if (auto it = attrs.find("color"); it != attrs.end())
            if (auto c = parseColour(it->second))
                a.foregroundColor = *c;
    }
    if (auto it = attrs.find("style"); it != attrs.end()) {
        auto style = parseStyle(it->second);
        std::optional<std::string> family;
        // Just the first family of the list is tried, without its quotes: "'Arial', sans-serif"
        // asks for Arial.
        if (auto f = style.find("font-family"); f != style.end()) {
            std::string name = f->second;
            auto comma = name.find(',');
            if (comma != std::string::npos)
                name = name.substr(0, comma);
            name.erase(std::remove(name.begin(), name.end(), '\''), name.end());
            name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
            family = trim(name);
        }
        if (auto s = style.find("font-size"); s != style.end()) {
            // atof stops at the first character that is no part of a number, so "14px" gives 14. A
            // word such as "large" gives 0, and the size stays as it was.
            double v = std::atof(s->second.c_str());
            if (v > 0)
                size = v;
        }
        if (family || style.count("font-size")) {
            // Starts from the font the tag has just set, if any, so that a b element with a
            // font-size stays bold. An unknown family ends up here as well and changes the size
            // alone.
            UIFont base = a.font ? *a.font : current.font ? *current.font : UIFont::systemFont(size);
            std::optional<UIFont> f = family ? UIFont::named(*family, size) : std::nullopt;
            a.font = f ? (bold ? boldOf(*f) : *f) : base.withSize(size);
        }
        if (auto c = style.find("color"); c != style.end())
            if (auto col = parseColour(c->second))
                a.foregroundColor = *col;
        if (auto t = style.find("text-align"); t != style.end()) {
            std::string v = lower(t->second);
            if (v == "center")
                a.alignment = NSTextAlignment::center;
            if (v == "right")
                a.alignment = NSTextAlignment::right;
            if (v == "left")
                a.alignment = NSTextAlignment::left;
            if (v == "justify")
                a.alignment = NSTextAlignment::justified;
        }
    }
    return a;
}

// Table rows are blocks but their cells are not, so the cells of a row run on in one line.
bool isBlock(const std::string& tag) {
    static const char* blocks[] = {"p",  "div", "li", "h1", "h2", "h3",   "h4",
                                   "h5", "h6",  "tr", "ul", "ol", "table"};
    return std::find_if(std::begin(blocks), std::end(blocks), [&](const char* b) { return tag == b; }) !=
           std::end(blocks);
}

// Elements without contents. No style is pushed for them, so end() has none to pop.
bool isVoid(const std::string& tag) {
    static const char* voids[] = {"br",   "img",  "hr",  "meta",   "link", "input",
                                  "area", "base", "col", "source", "wbr"};
    return std::find_if(std::begin(voids), std::end(voids), [&](const char* b) { return tag == b; }) !=
           std::end(voids);
}

}  // namespace

namespace {

// A size in pixels given by a tag; 0 for none, a share of the width ("50%") or no sensible size.
CGFloat lengthAttribute(const std::map<std::string, std::string>& attrs, const std::string& name) {
    auto it = attrs.find(name);
    if (it == attrs.end() || it->second.find('%') != std::string::npos)
        return 0;
    // Reads the leading number, so "120px" gives 120. The check below turns negative, infinite and
    // huge values into 0.
    const double v = std::atof(it->second.c_str());
    return std::isfinite(v) && v > 0 && v <= 100000 ? v : 0;
}

// The page's elements as the HTML parser reads them (quoted attributes, entities, implied end tags),
// turned into text as they come, without building the document: the parser's handler takes only
// elements, text and raw text (script and style, never shown), and no entity or subset callbacks, so that
// nothing outside the page is ever read; with network access off as well. Read as a browser does, raw
// text (a script's) ends only at its own end tag.
class PageReader {
  public:
    PageReader(CGFloat fontSize, HTMLTextImporter::Page* page)
        : builder_(fontSize), fontSize_(fontSize), page_(page) {}

    NSAttributedString read(const std::string& text) {
        // A local static is initialised once, even with several threads, so libxml2 is set up
        // before the first parse and not again.
        static const bool ready = [] {
            xmlInitParser();
            return true;
        }();
        (void)ready;
        // Value-initialised, so every callback not assigned below stays null and libxml2 passes
        // over it.
        htmlSAXHandler handler{};
        handler.startElement = [](void* context, const xmlChar* name, const xmlChar** attributes) {
            auto parser = static_cast<htmlParserCtxtPtr>(context);
            static_cast<PageReader*>(parser->_private)->start(*parser, name, attributes);
        };
        // The name is ignored: ends, implied ones included, are matched to starts by order,
        // through the open_ stack.
        handler.endElement = [](void* context, const xmlChar*) {
            static_cast<PageReader*>(static_cast<htmlParserCtxtPtr>(context)->_private)->end();
        };
        handler.characters = [](void* context, const xmlChar* characters, int length) {
            static_cast<PageReader*>(static_cast<htmlParserCtxtPtr>(context)->_private)
                ->characters(std::string_view(reinterpret_cast<const char*>(characters),
                                              static_cast<std::size_t>(length)));
        };
        handler.ignorableWhitespace = handler.characters;
        // The raw text of script and style: dropped.
        handler.cdataBlock = [](void*, const xmlChar*, int) {};
        htmlParserCtxtPtr parser = htmlNewParserCtxt();
        // With no parser to be had, the result is an empty text and not a failure.
        if (!parser)
            return builder_.finish();
        *parser->sax = handler;
        // The callbacks receive the parser as their context and find this reader through _private,
        // because start() also needs the parser's position in the input. Both must be set before
        // the read below, which runs all the callbacks.
        parser->userData = parser;
        parser->_private = this;
        // The text is UTF-8 by now, whatever the page declares, hence HTML_PARSE_IGNORE_ENC:
        // following a charset in a meta tag would decode it a second time. The cast to int relies
        // on the size check in importHTML.
        htmlCtxtReadMemory(parser, text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
                           HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                               HTML_PARSE_IGNORE_ENC);
        htmlFreeParserCtxt(parser);
        return builder_.finish();
    }

  private:
    // What start() did for an element, kept so that end() undoes exactly that.
    struct Open {
        std::string tag;
        bool styled = false;   // its style is on the builder's stack
        bool dropped = false;  // its contents are not text
        bool block = false;
    };

    static std::string lowerName(const xmlChar* name) {
        return lower(name ? reinterpret_cast<const char*>(name) : "");
    }

    // Whether the parser's start of `tag` was written in the page: the parser opens a paragraph of its own
    // around text that lies in no element, which is no block of the page.
    static bool written(const htmlParserCtxt& parser, const std::string& tag) {
        const xmlParserInput* input = parser.input;
        if (!input || !input->cur || !input->base)
            return true;
        // After a tag that was written, the parser stands at its ">" or "/" or at the end of the
        // input. Anywhere else the paragraph is the parser's own.
        if (*input->cur != '>' && *input->cur != '/' && *input->cur != 0)
            return false;
        std::string_view before(reinterpret_cast<const char*>(input->base),
                                static_cast<std::size_t>(input->cur - input->base));
        const auto end = before.find_last_not_of(" \t\r\n\f");
        if (end == std::string_view::npos || end < tag.size())
            return false;
        // For "<P >" the text before the parser's position is "<P ". Its last character that is
        // not blank is at 1, so "<" is expected at 1 - 1 = 0 and the name read from 1 is "P",
        // lowered to "p".
        return before[end - tag.size()] == '<' &&
               lower(std::string(before.substr(end + 1 - tag.size(), tag.size()))) == tag;
    }

    void start(const htmlParserCtxt& parser, const xmlChar* name, const xmlChar** attributes) {
        const std::string tag = lowerName(name);
        Open open;
        open.tag = tag;
        // Being dropped passes down to the elements inside, so characters() needs to look at the
        // innermost one alone.
        const bool inDropped = !open_.empty() && open_.back().dropped;
        open.dropped = inDropped || tag == "head" || tag == "style" || tag == "script" || tag == "title";
        if (open.dropped) {
            // A dropped element still gets an entry, because its end will be reported and must
            // remove its own entry and not that of an outer element.
            open_.push_back(std::move(open));
            return;
        }
        // libxml2 gives names and values in turn up to a null name, or no array at all. An
        // attribute without a value has a null one, stored as an empty string.
        std::map<std::string, std::string> attrs;
        for (std::size_t i = 0; attributes && attributes[i]; i += 2)
            attrs[lowerName(attributes[i])] =
                attributes[i + 1] ? reinterpret_cast<const char*>(attributes[i + 1]) : "";
        if (tag == "br")
            builder_.lineBreak();
        // A paragraph with attributes must come from the page, so written() is asked just about
        // bare ones, the only form in which its look back from the parser's position works.
        open.block = isBlock(tag) && (tag != "p" || !attrs.empty() || written(parser, tag));
        if (open.block)
            builder_.blockStart();
        // An image adds no character to the text; its mark records the length written so far,
        // which does not include a space still held back. In "a <img src=x>b" the mark is at 1.
        if (tag == "img" && page_) {
            auto src = attrs.find("src");
            if (src != attrs.end() && !trim(src->second).empty())
                page_->marks.push_back(
                    {builder_.length(), 0,
                     HTMLTextImporter::Page::Image{trim(src->second), lengthAttribute(attrs, "width"),
                                                   lengthAttribute(attrs, "height")}});
        }
        if (!isVoid(tag)) {
            // The order matters: blockStart has already run, so its line break carries the outer
            // style, while gap comes after the push because it reads the block's own text size.
            builder_.push(styleFor(tag, attrs, builder_.current()));
            open.styled = true;
            if (open.block)
                gap(tag);
        }
        open_.push_back(std::move(open));
    }

    void end() {
        if (open_.empty())
            return;
        const Open open = std::move(open_.back());
        open_.pop_back();
        // Done before the pop, so that the closing line break and the gap still use the block's
        // own style and size.
        if (open.block) {
            builder_.blockEnd();
            gap(open.tag);
        }
        if (open.styled)
            builder_.pop();
    }

    // libxml2 may hand over one stretch of text in several pieces. Builder adds no space between
    // calls, so a word split in two comes out whole.
    void characters(std::string_view text) {
        if (open_.empty() || !open_.back().dropped)
            builder_.text(text);
    }

    // The room a block keeps where it begins or ends, in its own text size.
    void gap(const std::string& tag) {
        if (page_ && blockMargin(tag) > 0)
            page_->marks.push_back(
                {builder_.length(),
                 blockMargin(tag) *
                     (builder_.current().font ? builder_.current().font->pointSize() : fontSize_),
                 std::nullopt});
    }

    Builder builder_;
    CGFloat fontSize_;
    // Not owned, and null when the text alone is wanted; image and gap marks are then skipped.
    HTMLTextImporter::Page* page_;
    std::vector<Open> open_;
};

// The byte-order mark decides the encoding: FF FE is little-endian UTF-16, FE FF is big-endian,
// and anything else must be valid UTF-8, with or without its own mark. On failure the result is
// empty and error, if given, holds the reason.
std::optional<NSAttributedString> importHTML(std::string_view data, std::string* error, CGFloat fontSize,
                                             HTMLTextImporter::Page* page) {
    std::string text;
    if (data.size() >= 2 &&
        (static_cast<unsigned char>(data[0]) == 0xFF && static_cast<unsigned char>(data[1]) == 0xFE)) {
        if (!utf16ToUTF8(data.substr(2), false, text)) {
            if (error)
                *error = "The data is not valid UTF-16 text.";
            return std::nullopt;
        }
    } else if (data.size() >= 2 && static_cast<unsigned char>(data[0]) == 0xFE &&
               static_cast<unsigned char>(data[1]) == 0xFF) {
        if (!utf16ToUTF8(data.substr(2), true, text)) {
            if (error)
                *error = "The data is not valid UTF-16 text.";
            return std::nullopt;
        }
    } else {
        if (data.size() >= 3 && data.substr(0, 3) == "\xEF\xBB\xBF")
            data.remove_prefix(3);
        // Builder counts characters by their first bytes, which holds for valid UTF-8 alone.
        if (!isValidUTF8(data)) {
            if (error)
                *error = "The data is not valid UTF-8 text.";
            return std::nullopt;
        }
        text = std::string(data);
    }

    // libxml2 takes the length as an int, which a longer text would overflow.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        if (error)
            *error = "The text is too long.";
        return std::nullopt;
    }
    PageReader reader(fontSize, page);
    return reader.read(text);
}

}  // namespace

std::optional<NSAttributedString> HTMLTextImporter::convert(std::string_view data, std::string* error) {
    return importHTML(data, error, baseFontSize, nullptr);
}

// The marks are written into the page while the text is read, so both use the same count of UTF-16
// units. The reason for a failure is not passed on; the caller just gets no page.
std::optional<HTMLTextImporter::Page> HTMLTextImporter::convertPage(std::string_view data, CGFloat fontSize) {
    Page page;
    auto text = importHTML(data, nullptr, fontSize, &page);
    if (!text)
        return std::nullopt;
    page.text = std::move(*text);
    return page;
}

}  // namespace UIKit
