#include "foundation/TextFolding.h"

#include <cstddef>

namespace Foundation {

namespace {

// The plain lower-case letter of each character from U+00C0 to U+017F (Latin-1's letters and Latin
// Extended-A), "." where there is none (Æ, ×, ß, Œ...).
constexpr std::string_view kLatin =
    "aaaaaa.ceeeeiiiidnooooo.ouuuuy..aaaaaa.ceeeeiiiidnooooo.ouuuuy.y"
    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiii..jjkk.lllllll"
    "lllnnnnnnn..oooooo..rrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs";
// The same from U+1EA0 to U+1EF9, the Vietnamese letters with a tone mark (Ạ to ỹ).
constexpr std::string_view kVietnamese =
    "aaaaaaaaaaaaaaaaaaaaaaaaeeeeeeeeeeeeeeeeiiiioooooooooooooooooooo"
    "oooouuuuuuuuuuuuuuyyyyyyyy";

// The folded letter of `c`, 0 to drop it (an accent mark of its own), or -1 to keep it as it is.
int folded(char32_t c) {
    if (c >= 0xC0 && c < 0xC0 + kLatin.size())
        return kLatin[c - 0xC0] == '.' ? -1 : kLatin[c - 0xC0];
    if (c >= 0x1EA0 && c < 0x1EA0 + kVietnamese.size())
        return kVietnamese[c - 0x1EA0];
    switch (c) {
        case 0x1A0:  // Ơ ơ
        case 0x1A1:
            return 'o';
        case 0x1AF:  // Ư ư
        case 0x1B0:
            return 'u';
        default:
            break;
    }
    if (c >= 0x300 && c <= 0x36F)  // combining accent marks
        return 0;
    return -1;
}

}  // namespace

std::string foldCaseAndAccents(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out.push_back(b >= 'A' && b <= 'Z' ? static_cast<char>(b + ('a' - 'A')) : static_cast<char>(b));
            ++i;
            continue;
        }
        // Only two- and three-byte characters can fold; anything else is copied byte by byte.
        const std::size_t length = (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 1;
        bool wellFormed = length > 1 && i + length <= text.size();
        char32_t c = b & (length == 2 ? 0x1F : 0x0F);
        for (std::size_t k = 1; wellFormed && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            wellFormed = (next >> 6) == 2;
            c = (c << 6) | (next & 0x3F);
        }
        const int letter = wellFormed ? folded(c) : -1;
        if (letter > 0)
            out.push_back(static_cast<char>(letter));
        else if (letter < 0)
            out.append(text.substr(i, wellFormed ? length : 1));
        i += wellFormed ? length : 1;
    }
    return out;
}

}  // namespace Foundation
