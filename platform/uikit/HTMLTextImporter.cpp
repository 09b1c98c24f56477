#include "uikit/HTMLTextImporter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <regex>
#include <vector>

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
            if (i + 3 >= data.size())
                return false;
            char32_t d = unit(i + 2);
            if (d < 0xDC00 || d > 0xDFFF)
                return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00);
            i += 2;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
        out += encodeUTF8(c);
    }
    return true;
}

std::optional<std::string> decodeEntity(const std::string& name) {
    static const std::map<std::string, char32_t> named = {
        {"amp", '&'},      {"lt", '<'},       {"gt", '>'},      {"quot", '"'},      {"apos", '\''},
        {"nbsp", 0xA0},    {"copy", 0xA9},    {"reg", 0xAE},    {"hellip", 0x2026}, {"mdash", 0x2014},
        {"ndash", 0x2013}, {"laquo", 0xAB},   {"raquo", 0xBB},  {"lsquo", 0x2018},  {"rsquo", 0x2019},
        {"ldquo", 0x201C}, {"rdquo", 0x201D}, {"bull", 0x2022}, {"middot", 0xB7},   {"trade", 0x2122}};
    if (name.size() > 1 && name[0] == '#') {
        bool hex = name[1] == 'x' || name[1] == 'X';
        std::string digits = name.substr(hex ? 2 : 1);
        if (digits.empty() || digits.size() > 8)
            return std::nullopt;
        for (char c : digits)
            if (!(hex ? std::isxdigit(static_cast<unsigned char>(c))
                      : std::isdigit(static_cast<unsigned char>(c))))
                return std::nullopt;
        unsigned long v = std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10);
        if (v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
            return encodeUTF8(0xFFFD);
        return encodeUTF8(static_cast<char32_t>(v));
    }
    auto it = named.find(name);
    if (it == named.end())
        return std::nullopt;
    return encodeUTF8(it->second);
}

std::optional<UIColor> parseColour(std::string v) {
    v = lower(trim(v));
    static const std::map<std::string, UIColor> names = {
        {"white", UIColor::white()},           {"black", UIColor::black()}, {"red", UIColor::red()},
        {"green", UIColor(0, 128 / 255.0, 0)}, {"blue", UIColor::blue()},   {"cyan", UIColor::cyan()},
        {"yellow", UIColor::yellow()},         {"gray", UIColor::gray()},   {"grey", UIColor::gray()},
        {"orange", UIColor(1, 165 / 255.0, 0)}};
    if (auto it = names.find(v); it != names.end())
        return it->second;
    if (v.size() == 7 && v[0] == '#' && std::all_of(v.begin() + 1, v.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c));
        }))
        return UIColor::fromRGB(static_cast<std::uint32_t>(std::strtoul(v.c_str() + 1, nullptr, 16)));
    return std::nullopt;
}

std::map<std::string, std::string> parseAttributes(const std::string& text) {
    std::map<std::string, std::string> out;
    static const std::regex attr(
        R"re(([A-Za-z_:][-A-Za-z0-9_:.]*)\s*(?:=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'>]+)))?)re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), attr); it != std::sregex_iterator(); ++it) {
        const auto& m = *it;
        std::string value = m[2].matched ? m[2].str() : m[3].matched ? m[3].str() : m[4].str();
        out[lower(m[1].str())] = value;
    }
    return out;
}

std::map<std::string, std::string> parseStyle(const std::string& style) {
    std::map<std::string, std::string> out;
    std::size_t start = 0;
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

    void text(const std::string& raw) {
        for (char c : raw) {
            bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
            if (space) {
                if (!pendingSpace_)
                    spaceAttributes_ = current();
                pendingSpace_ = true;
                continue;
            }
            putPendingSpace();
            put(std::string(1, c));
        }
    }
    // Decoded entity text: kept as is (a non-breaking space is not white space).
    void literal(const std::string& s) {
        putPendingSpace();
        put(s);
    }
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
    void blockEnd() {
        pendingSpace_ = false;
        if (!out_.empty() && !endsWithNewline())
            put("\n");
    }
    void push(NSAttributes a) {
        NSAttributes merged = stack_.empty() ? base() : stack_.back().second;
        merged.merge(a);
        stack_.push_back({currentTag_, merged});
    }
    void pop(const std::string& tag) {
        for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
            if (it->first == tag) {
                stack_.erase(std::next(it).base(), stack_.end());
                return;
            }
        }
    }
    void setTag(const std::string& t) { currentTag_ = t; }
    std::size_t length() const { return length_; }
    const NSAttributes& current() const { return stack_.empty() ? base_ : stack_.back().second; }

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
    NSAttributes base() const { return base_; }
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
    void put(const std::string& s) { put(s, current()); }
    void put(const std::string& s, const NSAttributes& a) {
        // Text comes a byte at a time: count each character at its first byte (the text is valid UTF-8).
        for (unsigned char c : s)
            if ((c & 0xC0) != 0x80)
                length_ += c >= 0xF0 ? 2 : 1;
        if (!out_.empty() && out_.back().attributes == a)
            out_.back().text += s;
        else
            out_.push_back({s, a});
    }

    NSAttributes base_;
    std::vector<std::pair<std::string, NSAttributes>> stack_;
    std::vector<NSAttributedString::Run> out_;
    std::string currentTag_;
    bool pendingSpace_ = false;
    NSAttributes spaceAttributes_;
    std::size_t length_ = 0;  // of the text so far, in UTF-16 units
};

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
    static const std::map<std::string, CGFloat> margins = {{"p", 1},     {"ul", 1},    {"ol", 1},
                                                           {"h1", 0.67}, {"h2", 0.83}, {"h3", 1},
                                                           {"h4", 1.33}, {"h5", 1.67}, {"h6", 2.33}};
    auto it = margins.find(tag);
    return it == margins.end() ? 0 : it->second;
}

NSAttributes styleFor(const std::string& tag, const std::map<std::string, std::string>& attrs,
                      const NSAttributes& current) {
    NSAttributes a;
    CGFloat size = current.font ? current.font->pointSize() : HTMLTextImporter::baseFontSize;
    const UIFont font = current.font ? *current.font : UIFont::systemFont(size);
    const auto heading = headingScale(tag);
    const bool bold = tag == "b" || tag == "strong" || heading || (current.font && isBold(*current.font));
    if (tag == "b" || tag == "strong")
        a.font = boldOf(font);
    if (heading) {
        size *= *heading;
        a.font = boldOf(font.withSize(size));
    }
    if (tag == "a") {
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
            double v = std::atof(s->second.c_str());
            if (v > 0)
                size = v;
        }
        if (family || style.count("font-size")) {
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

bool isBlock(const std::string& tag) {
    static const char* blocks[] = {"p",  "div", "li", "h1", "h2", "h3",   "h4",
                                   "h5", "h6",  "tr", "ul", "ol", "table"};
    return std::find_if(std::begin(blocks), std::end(blocks), [&](const char* b) { return tag == b; }) !=
           std::end(blocks);
}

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
    const double v = std::atof(it->second.c_str());
    return std::isfinite(v) && v > 0 && v <= 100000 ? v : 0;
}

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
        if (!isValidUTF8(data)) {
            if (error)
                *error = "The data is not valid UTF-8 text.";
            return std::nullopt;
        }
        text = std::string(data);
    }

    Builder b(fontSize);
    // The room a block keeps where it begins or ends, in its own text size.
    const auto gap = [&](const std::string& tag) {
        if (page && blockMargin(tag) > 0)
            page->marks.push_back(
                {b.length(), blockMargin(tag) * (b.current().font ? b.current().font->pointSize() : fontSize),
                 std::nullopt});
    };
    std::string skipUntil;  // the closing tag whose contents are dropped
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '<') {
            if (text.compare(i, 4, "<!--") == 0) {
                auto end = text.find("-->", i + 4);
                if (end == std::string::npos)
                    break;
                i = end + 3;
                continue;
            }
            auto close = text.find('>', i + 1);
            if (close == std::string::npos)
                break;
            std::string inner = text.substr(i + 1, close - i - 1);
            i = close + 1;
            if (inner.empty()) {
                if (skipUntil.empty())
                    b.text("<>");
                continue;
            }
            if (inner[0] == '!' || inner[0] == '?')
                continue;  // doctype, processing instructions
            bool closing = inner[0] == '/';
            std::string body = closing ? inner.substr(1) : inner;
            bool selfClosing = !body.empty() && body.back() == '/';
            if (selfClosing)
                body.pop_back();
            std::size_t nameEnd = 0;
            while (nameEnd < body.size() &&
                   (std::isalnum(static_cast<unsigned char>(body[nameEnd])) || body[nameEnd] == '-'))
                ++nameEnd;
            std::string tag = lower(body.substr(0, nameEnd));
            if (tag.empty()) {
                if (skipUntil.empty())
                    b.text("<" + inner + ">");
                continue;
            }
            if (!skipUntil.empty()) {
                if (closing && tag == skipUntil)
                    skipUntil.clear();
                continue;
            }
            if (!closing && (tag == "style" || tag == "script" || tag == "title")) {
                // Raw text up to the closing tag, whatever it holds; none means the rest is dropped.
                if (selfClosing)
                    continue;
                auto end = lower(text).find("</" + tag, i);
                if (end == std::string::npos) {
                    i = text.size();
                    break;
                }
                auto endClose = text.find('>', end);
                i = endClose == std::string::npos ? text.size() : endClose + 1;
                continue;
            }
            if (!closing && tag == "head") {
                if (!selfClosing)
                    skipUntil = tag;
                continue;
            }
            if (tag == "br") {
                b.lineBreak();
                continue;
            }
            if (closing) {
                if (isBlock(tag)) {
                    b.blockEnd();
                    gap(tag);
                }
                b.pop(tag);
                continue;
            }
            if (isBlock(tag))
                b.blockStart();
            if (tag == "img" && page) {
                const auto attrs = parseAttributes(body.substr(nameEnd));
                auto src = attrs.find("src");
                if (src != attrs.end() && !trim(src->second).empty())
                    page->marks.push_back(
                        {b.length(), 0,
                         HTMLTextImporter::Page::Image{trim(src->second), lengthAttribute(attrs, "width"),
                                                       lengthAttribute(attrs, "height")}});
            }
            if (isVoid(tag) || selfClosing)
                continue;
            b.setTag(tag);
            b.push(styleFor(tag, parseAttributes(body.substr(nameEnd)), b.current()));
            if (isBlock(tag))
                gap(tag);
            continue;
        }
        if (!skipUntil.empty()) {
            ++i;
            continue;
        }
        if (c == '&') {
            auto semi = text.find(';', i + 1);
            if (semi != std::string::npos && semi - i <= 12) {
                if (auto decoded = decodeEntity(text.substr(i + 1, semi - i - 1))) {
                    b.literal(*decoded);
                    i = semi + 1;
                    continue;
                }
            }
            b.text("&");
            ++i;
            continue;
        }
        auto next = text.find_first_of("<&", i);
        if (next == std::string::npos)
            next = text.size();
        b.text(text.substr(i, next - i));
        i = next;
    }
    return b.finish();
}

}  // namespace

std::optional<NSAttributedString> HTMLTextImporter::convert(std::string_view data, std::string* error) {
    return importHTML(data, error, baseFontSize, nullptr);
}

std::optional<HTMLTextImporter::Page> HTMLTextImporter::convertPage(std::string_view data, CGFloat fontSize) {
    Page page;
    auto text = importHTML(data, nullptr, fontSize, &page);
    if (!text)
        return std::nullopt;
    page.text = std::move(*text);
    return page;
}

}  // namespace UIKit
