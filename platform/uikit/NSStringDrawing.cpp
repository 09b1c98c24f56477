#include "uikit/NSStringDrawing.h"

#include <algorithm>

namespace UIKit {

namespace {

struct Glyph {
    char32_t scalar;
    CGFloat advance;
    CGFloat lineHeight;
};

bool takesNoRoom(char32_t c) {
    return (c >= 0x300 && c <= 0x36F) || (c >= 0xFE00 && c <= 0xFE0F) || c == 0x200D;
}

bool isWrapWidth(CGFloat w) {
    return w > 0 && w < CGFloatGreatestFiniteMagnitude / 2;
}

std::string toUTF8(const std::vector<Glyph>& glyphs, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i)
        out += encodeUTF8(glyphs[i].scalar);
    return out;
}

// Lays out one paragraph (no "\n").
void layoutParagraph(const std::vector<Glyph>& g, CGFloat maxWidth, CGFloat emptyHeight,
                     std::vector<NSTextLine>& out) {
    bool wrap = isWrapWidth(maxWidth);
    auto emit = [&](std::size_t from, std::size_t to) {
        // Trailing spaces take no room.
        std::size_t end = to;
        while (end > from && g[end - 1].scalar == ' ')
            --end;
        NSTextLine line;
        line.text = toUTF8(g, from, end);
        for (std::size_t i = from; i < end; ++i)
            line.width += g[i].advance;
        for (std::size_t i = from; i < to; ++i)
            line.height = std::max(line.height, g[i].lineHeight);
        if (line.height == 0)
            line.height = emptyHeight;
        out.push_back(std::move(line));
    };
    if (g.empty()) {
        out.push_back({"", 0, emptyHeight});
        return;
    }
    std::size_t lineStart = 0;
    CGFloat lineWidth = 0;  // width of g[lineStart, i) without trailing spaces counted separately
    std::size_t i = 0;
    while (i < g.size()) {
        if (g[i].scalar == ' ') {
            // Spaces are added; they only take room when a word follows on the same line.
            lineWidth += g[i].advance;
            ++i;
            continue;
        }
        std::size_t wordEnd = i;
        CGFloat wordWidth = 0;
        while (wordEnd < g.size() && g[wordEnd].scalar != ' ')
            wordWidth += g[wordEnd++].advance;
        if (!wrap || lineWidth + wordWidth <= maxWidth) {
            lineWidth += wordWidth;
            i = wordEnd;
            continue;
        }
        if (i > lineStart) {
            // The word goes to the next line; the spaces before it stay at the end of this one.
            emit(lineStart, i);
            lineStart = i;
            lineWidth = 0;
            if (wordWidth <= maxWidth)
                continue;
        }
        // A word longer than a line: break between characters.
        while (i < wordEnd) {
            if (lineWidth + g[i].advance > maxWidth && i > lineStart) {
                emit(lineStart, i);
                lineStart = i;
                lineWidth = 0;
            }
            lineWidth += g[i].advance;
            ++i;
        }
    }
    emit(lineStart, g.size());
}

}  // namespace

CGFloat NSStringDrawing::advance(char32_t c, const UIFont& font) {
    if (takesNoRoom(c))
        return 0;
    bool emoji = (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF);
    return (emoji ? 1.0 : 0.5) * font.pointSize();
}

CGFloat NSStringDrawing::width(const std::string& text, const UIFont& font) {
    CGFloat w = 0;
    for (char32_t c : decodeUTF8(text))
        w += advance(c, font);
    return w;
}

std::vector<NSTextLine> NSStringDrawing::lines(const NSAttributedString& text, CGFloat maxWidth,
                                               const UIFont& defaultFont) {
    std::vector<NSTextLine> out;
    std::vector<Glyph> paragraph;
    CGFloat lastHeight = defaultFont.lineHeight();
    for (const auto& run : text.runs()) {
        const UIFont& font = run.attributes.font ? *run.attributes.font : defaultFont;
        for (char32_t c : decodeUTF8(run.text)) {
            if (c == '\n') {
                layoutParagraph(paragraph, maxWidth, font.lineHeight(), out);
                paragraph.clear();
                continue;
            }
            paragraph.push_back({c, advance(c, font), font.lineHeight()});
        }
        lastHeight = font.lineHeight();
    }
    layoutParagraph(paragraph, maxWidth, lastHeight, out);
    return out;
}

std::vector<NSTextLine> NSStringDrawing::lines(const std::string& text, CGFloat maxWidth,
                                               const UIFont& font) {
    return lines(NSAttributedString(text), maxWidth, font);
}

CGSize NSStringDrawing::sizeOfLines(const std::vector<NSTextLine>& lines, std::size_t maximumLines) {
    CGSize s;
    std::size_t n = maximumLines == 0 ? lines.size() : std::min(lines.size(), maximumLines);
    for (std::size_t i = 0; i < n; ++i) {
        s.width = std::max(s.width, lines[i].width);
        s.height += lines[i].height;
    }
    return s;
}

CGRect NSStringDrawing::boundingRect(const std::string& text, CGSize size, const UIFont& font) {
    if (text.empty())
        return {};
    return {{0, 0}, sizeOfLines(lines(text, size.width, font))};
}

CGRect NSStringDrawing::boundingRect(const NSAttributedString& text, CGSize size, const UIFont& defaultFont) {
    if (text.empty())
        return {};
    return {{0, 0}, sizeOfLines(lines(text, size.width, defaultFont))};
}

CGSize NSStringDrawing::size(const std::string& text, const UIFont& font) {
    if (text.empty())
        return {};
    return sizeOfLines(lines(text, 0, font));
}

}  // namespace UIKit
