/*
 * Turns bytes into "%XX" escapes and back, and makes random UUID text. Both encoding loops go byte
 * by byte and ask a CharacterSet which bytes may stay, while the decoder takes no set and gives up
 * on the whole text at the first broken escape. Characters wider than a byte are not treated as
 * units, so a two-byte UTF-8 letter such as "é" comes out as "%C3%A9".
 */
#include "foundation/URLEncoding.h"

#include <cctype>
#include <random>

namespace Foundation {

namespace {
constexpr char kHex[] = "0123456789ABCDEF";

bool isHex(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Needs a digit that isHex has accepted; other characters give meaningless numbers. Either case
// works: 'b' and 'B' both give 1 + 10 = 11.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    return (std::tolower(static_cast<unsigned char>(c)) - 'a') + 10;
}

void appendEscape(std::string& out, unsigned char c) {
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
}
}  // namespace

CharacterSet::CharacterSet(std::string_view extra) {
    for (int c = 0; c < 128; ++c)
        if (std::isalnum(c))
            allowed_[c] = true;
    // The mask keeps the index inside the 128 bits whatever the value or sign of the char.
    for (char c : extra)
        allowed_[static_cast<unsigned char>(c) & 0x7F] = true;
}

const CharacterSet& CharacterSet::urlQueryAllowed() {
    static const CharacterSet set("-._~!$&'()*+,;=:@/?");
    return set;
}

const CharacterSet& CharacterSet::urlPathAllowed() {
    static const CharacterSet set("-._~!$&'()*+,;=:@/");
    return set;
}

const CharacterSet& CharacterSet::urlUnreserved() {
    static const CharacterSet set("-._~");
    return set;
}

std::string addingPercentEncoding(std::string_view text, const CharacterSet& allowed) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (allowed.contains(c))
            out += ch;
        else
            appendEscape(out, c);
    }
    return out;
}

std::string percentEncodeComponent(std::string_view text) {
    return addingPercentEncoding(text, CharacterSet::urlUnreserved());
}

std::string percentEncodeKeepingEscapes(std::string_view text, const CharacterSet& allowed) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        // Only a complete escape is copied, and the index then skips its two digits. With the path
        // set "a%20b%" becomes "a%20b%25", as no digits follow the last "%".
        if (c == '%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2])) {
            out.append(text.substr(i, 3));
            i += 2;
        } else if (allowed.contains(c)) {
            out += text[i];
        } else {
            appendEscape(out, c);
        }
    }
    return out;
}

std::optional<std::string> removingPercentEncoding(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;
        if (!isHex(text[i + 1]) || !isHex(text[i + 2]))
            return std::nullopt;
        // The result is raw bytes, not checked as UTF-8: "%FF" gives the single byte 255.
        out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
        i += 2;
    }
    return out;
}

std::string UUID::uuidString() {
    // One generator per thread, seeded once, so concurrent callers need no lock.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    unsigned char bytes[16];
    for (int i = 0; i < 16; i += 8) {
        auto v = random();
        for (int k = 0; k < 8; ++k)
            bytes[i + k] = static_cast<unsigned char>(v >> (8 * k));
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
    // Fixing the top two bits to 10 makes the fourth group start with 8, 9, A or B.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // variant 1
    std::string out;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out += '-';
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 0xF];
    }
    return out;
}

}  // namespace Foundation
