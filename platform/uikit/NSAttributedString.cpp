/*
 * Handles text stored as UTF-8 but addressed in UTF-16 units, and the attributed string built on
 * it as a list of runs. The free functions walk bytes through one decoder, so lengths, offsets and
 * validation agree on what counts as a scalar. Edits to a range split the runs at its two ends,
 * work on whole runs, then normalize, which drops empty runs and joins neighbours with equal
 * attributes. Lookups and lengths scan from the first run, as no offsets are stored.
 */
#include "uikit/NSAttributedString.h"

#include "uikit/HTMLTextImporter.h"

namespace UIKit {

namespace {

// Length of the UTF-8 sequence starting with `lead`, or 0 for an invalid lead byte.
std::size_t sequenceLength(unsigned char lead) {
    // The high bits of the lead byte give the length. Continuation bytes (10xxxxxx) and 0xF8 and
    // above fall through to 0. 0xC0 or 0xF5 still pass here and are rejected by the range check in
    // decodeAt.
    if (lead < 0x80)
        return 1;
    if ((lead >> 5) == 0x6)
        return 2;
    if ((lead >> 4) == 0xE)
        return 3;
    if ((lead >> 3) == 0x1E)
        return 4;
    return 0;
}

// Decodes one scalar at `i`; returns its byte length (1 for an invalid byte, with U+FFFD).
std::size_t decodeAt(std::string_view s, std::size_t i, char32_t& out) {
    auto lead = static_cast<unsigned char>(s[i]);
    std::size_t n = sequenceLength(lead);
    // A sequence cut off by the end of the input is invalid too; this test keeps the loop below
    // from reading past the view.
    if (n == 0 || i + n > s.size()) {
        out = 0xFFFD;
        return 1;
    }
    if (n == 1) {
        out = lead;
        return 1;
    }
    // Keeps only the payload bits of the lead: the mask is 0x1F for two bytes, 0x0F for three and
    // 0x07 for four.
    char32_t c = lead & (0xFF >> (n + 1));
    for (std::size_t k = 1; k < n; ++k) {
        auto b = static_cast<unsigned char>(s[i + k]);
        // Consuming just one byte lets decoding resume at the byte that broke the sequence: E2 41
        // gives U+FFFD, then "A".
        if ((b & 0xC0) != 0x80) {
            out = 0xFFFD;
            return 1;
        }
        c = (c << 6) | (b & 0x3F);
    }
    // Indexed by length: the smallest scalar that needs that many bytes. C0 80 decodes to 0, below
    // 0x80, so this overlong form is refused, as are surrogates and values above 0x10FFFF.
    static const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < minimum[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        out = 0xFFFD;
        return 1;
    }
    out = c;
    return n;
}

}  // namespace

std::u32string decodeUTF8(std::string_view utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c;
        i += decodeAt(utf8, i, c);
        out.push_back(c);
    }
    return out;
}

bool isValidUTF8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t c;
        std::size_t n = decodeAt(bytes, i, c);
        // A U+FFFD really present in the text takes three bytes, while a decoding failure reports
        // one, so the length tells them apart.
        if (c == 0xFFFD && !(n == 3 && bytes.substr(i, 3) == "\xEF\xBF\xBD"))
            return false;
        i += n;
    }
    return true;
}

std::string encodeUTF8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        // U+20AC becomes E2 82 AC: the top 4 bits, then two groups of 6.
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return out;
}

std::size_t utf16Length(std::string_view utf8) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c;
        i += decodeAt(utf8, i, c);
        n += c >= 0x10000 ? 2 : 1;
    }
    return n;
}

std::size_t byteOffsetOfUTF16(std::string_view utf8, std::size_t utf16Offset) {
    std::size_t units = 0, i = 0;
    // With "a", U+1F600, "b", offset 2 falls inside the pair; the loop takes the whole scalar and
    // returns byte 5.
    while (i < utf8.size() && units < utf16Offset) {
        char32_t c;
        i += decodeAt(utf8, i, c);
        units += c >= 0x10000 ? 2 : 1;
    }
    return i;
}

std::string replacingRange(const std::string& text, NSRange range, const std::string& replacement) {
    std::size_t from = byteOffsetOfUTF16(text, range.location);
    // Both offsets are measured on the unchanged text, before the replacement shifts any bytes.
    std::size_t to = byteOffsetOfUTF16(text, range.end());
    std::string out = text;
    out.replace(from, to - from, replacement);
    return out;
}

NSRange lastScalarRange(const std::string& text) {
    std::size_t len = utf16Length(text);
    if (text.empty())
        return {len, 0};
    // A scalar is not always a whole visible character: after a letter with a combining mark, the
    // range covers only the mark.
    std::size_t last = decodeUTF8(text).back() >= 0x10000 ? 2 : 1;
    return {len - last, last};
}

NSRange rangeOf(std::string_view haystack, std::string_view needle) {
    // find would report an empty needle at position 0; here it counts as not found.
    if (needle.empty())
        return {NSNotFound, 0};
    auto pos = haystack.find(needle);
    if (pos == std::string_view::npos)
        return {NSNotFound, 0};
    return {utf16Length(haystack.substr(0, pos)), utf16Length(needle)};
}

// An unset field leaves the current value alone, so merging cannot clear an attribute;
// setAttributes can.
void NSAttributes::merge(const NSAttributes& o) {
    if (o.font)
        font = o.font;
    if (o.foregroundColor)
        foregroundColor = o.foregroundColor;
    if (o.backgroundColor)
        backgroundColor = o.backgroundColor;
    if (o.alignment)
        alignment = o.alignment;
    if (o.link)
        link = o.link;
    if (o.kern)
        kern = o.kern;
    if (o.underline)
        underline = o.underline;
}

NSAttributedString::NSAttributedString(std::string text, NSAttributes attributes) {
    // Empty text leaves no run and its attributes are dropped, which keeps empty() a plain test of
    // the run list.
    if (!text.empty())
        runs_.push_back({std::move(text), std::move(attributes)});
}

std::optional<NSAttributedString> NSAttributedString::fromHTML(std::string_view data, std::string* error) {
    return HTMLTextImporter::convert(data, error);
}

std::string NSAttributedString::string() const {
    std::string out;
    for (const auto& r : runs_)
        out += r.text;
    return out;
}

std::size_t NSAttributedString::length() const {
    std::size_t n = 0;
    for (const auto& r : runs_)
        n += utf16Length(r.text);
    return n;
}

NSAttributes NSAttributedString::attributesAt(std::size_t location) const {
    std::size_t at = 0;
    for (const auto& r : runs_) {
        std::size_t len = utf16Length(r.text);
        if (location < at + len)
            return r.attributes;
        at += len;
    }
    return {};
}

void NSAttributedString::append(const NSAttributedString& other) {
    // Appending to runs_ while iterating over it would invalidate the loop, so a self-append works
    // from a copy.
    if (&other == this) {
        const NSAttributedString copy = other;
        append(copy);
        return;
    }
    // Both sides hold no empty runs and no two alike side by side: only the seam can merge, so a string
    // built by many appends costs what it appends, not what it already holds.
    for (const auto& r : other.runs_) {
        if (r.text.empty())
            continue;
        if (!runs_.empty() && runs_.back().attributes == r.attributes)
            runs_.back().text += r.text;
        else
            runs_.push_back(r);
    }
}

void NSAttributedString::append(std::string text, NSAttributes attributes) {
    append(NSAttributedString(std::move(text), std::move(attributes)));
}

void NSAttributedString::splitAt(std::size_t offset) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        std::size_t len = utf16Length(runs_[i].text);
        // An offset on a run boundary or past the end needs no split.
        if (offset > at && offset < at + len) {
            std::size_t byte = byteOffsetOfUTF16(runs_[i].text, offset - at);
            // The tail is copied before the run is shortened, and both halves keep the same
            // attributes.
            Run tail{runs_[i].text.substr(byte), runs_[i].attributes};
            runs_[i].text.resize(byte);
            runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
            return;
        }
        at += len;
    }
}

void NSAttributedString::forRunsIn(NSRange range, const std::function<void(Run&)>& change) {
    splitAt(range.location);
    splitAt(range.end());
    std::size_t at = 0;
    for (auto& r : runs_) {
        std::size_t len = utf16Length(r.text);
        // After the splits a run lies wholly inside or outside the range. An empty range changes
        // no text.
        if (at >= range.location && at + len <= range.end())
            change(r);
        at += len;
    }
    normalize();
}

void NSAttributedString::addAttributes(const NSAttributes& attributes, NSRange range) {
    forRunsIn(
        range, [&](Run& r) { r.attributes.merge(attributes); });
}

void NSAttributedString::setAttributes(const NSAttributes& attributes, NSRange range) {
    forRunsIn(
        range, [&](Run& r) { r.attributes = attributes; });
}

void NSAttributedString::replaceCharacters(NSRange range, const std::string& text) {
    splitAt(range.location);
    splitAt(range.end());
    std::size_t at = 0;
    std::vector<Run> out;
    bool inserted = false;
    // New text takes the style of the character before it, or of the first character when inserted
    // at the start.
    NSAttributes insertAttributes = range.location > 0 ? attributesAt(range.location - 1) : attributesAt(0);
    for (auto& r : runs_) {
        std::size_t len = utf16Length(r.text);
        // Replacing {1, 2} in "abcd" with "X" splits it into "a", "bc", "d"; "X" goes in before
        // "bc", which is then left out. Empty replacement text makes this a deletion, as normalize
        // drops the empty run.
        if (!inserted && at >= range.location) {
            out.push_back({text, insertAttributes});
            inserted = true;
        }
        if (!(at >= range.location && at + len <= range.end() && len > 0))
            out.push_back(r);
        at += len;
    }
    // No run starts at or after the location, as when inserting at the end, so the text goes last.
    if (!inserted)
        out.push_back({text, insertAttributes});
    runs_ = std::move(out);
    normalize();
}

// Restores the form append relies on. Equality compares run lists, so the same styled text must
// always be divided the same way.
void NSAttributedString::normalize() {
    std::vector<Run> out;
    for (auto& r : runs_) {
        if (r.text.empty())
            continue;
        if (!out.empty() && out.back().attributes == r.attributes)
            out.back().text += r.text;
        else
            out.push_back(std::move(r));
    }
    runs_ = std::move(out);
}

}  // namespace UIKit
