#pragma once
// Text folded for matching what a listener types against what a catalogue holds: upper case made lower,
// the accents of Latin and Vietnamese letters taken off ("Sơn Tùng" and "SON TUNG" both give "son tung"),
// "đ" and "Đ" made "d". Letters typed with separate accent marks (decomposed) fold alike: the marks go.
// Every other character, and every byte that is not well-formed UTF-8, stays as it is.

#include <string>
#include <string_view>

namespace Foundation {

std::string foldCaseAndAccents(std::string_view text);

}  // namespace Foundation
