#pragma once
// Turns HTML into attributed text, as a pure local transform: nothing is loaded (no images, style
// sheets, scripts, files or network). The input is UTF-8, or UTF-16 with a byte-order mark.
// - the contents of <head>, <style>, <script> and <title> and comments are dropped;
// - <br> gives "\n"; </p>, </div>, </li>, </h1>...</h6> and </tr> end their text with "\n";
// - named entities (amp, lt, gt, quot, apos, nbsp and a few common ones) and numeric ones (&#N;, &#xH;)
//   are decoded; unknown ones stay as written;
// - white space (raw line breaks too) collapses to one space, dropped at line starts and before line
//   breaks; one trailing "\n" is dropped;
// - malformed input (an unclosed tag or comment) yields the text before it;
// - styles: <b>/<strong> bold (the bold face of the current font's family), <font color="..."> (names and
// #RRGGBB), <span style="font-family: ...;
//   font-size: ...px"> and text-align on <p>/<div>; the base font is the system font at 12 points.
// Fails only when the bytes are not valid text.

#include <optional>
#include <string>
#include <string_view>

#include "uikit/NSAttributedString.h"

namespace UIKit {

class HTMLTextImporter {
  public:
    static std::optional<NSAttributedString> convert(std::string_view data, std::string* error = nullptr);
    static constexpr double baseFontSize = 12;
};

}  // namespace UIKit
