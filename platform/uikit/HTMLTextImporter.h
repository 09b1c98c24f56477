#pragma once
// Turns HTML into attributed text, as a pure local transform: nothing is loaded (no images, style
// sheets, scripts, files, entities or network). The input is UTF-8, or UTF-16 with a byte-order mark;
// an encoding the page declares is not followed. The page is read as an HTML parser reads it (libxml2's),
// in one pass in time linear in its size: attribute values in quotes may hold any character, end tags
// the page leaves out are implied, unclosed elements end with the page.
// - the contents of <head>, <style>, <script> and <title> and comments are dropped;
// - <br> gives "\n"; </p>, </div>, </li>, </h1>...</h6> and </tr> end their text with "\n";
// - entities, named (every one HTML knows) and numeric (&#N;, &#xH;), are decoded; unknown ones stay as
//   written;
// - white space (raw line breaks too) collapses to one space, dropped at line starts and before line
//   breaks; one trailing "\n" is dropped;
// - malformed input (a tag or comment left open at the end) yields the text before it;
// - styles: <b>/<strong> bold (the bold face of the current font's family), <h1>...<h6> bold at 2, 1.5,
//   1.17, 1, 0.83 and 0.67 times the size around them, <a href="..."> a link (blue, underlined, the
//   address as written), <font color="..."> (names and #RRGGBB), <span style="font-family: ...;
//   font-size: ...px"> and text-align on <p>/<div>; the base font is the system font at 12 points.
// Fails only when the bytes are not valid text.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "uikit/NSAttributedString.h"

namespace UIKit {

class HTMLTextImporter {
  public:
    // What a reader needs to lay the text out as a page: the places where blocks begin and end (the room
    // a paragraph or a list keeps is 1 em of its text, a heading's as a browser keeps it) and where
    // images (<img> with an address) stand, in the page's order (several may share one place).
    struct Page {
        struct Image {
            std::string source;  // as written
            CGFloat width = 0;   // from the tag; 0: not given
            CGFloat height = 0;
        };
        struct Mark {
            std::size_t location;  // in the text, in UTF-16 units
            CGFloat gap = 0;
            std::optional<Image> image;
        };
        NSAttributedString text;
        std::vector<Mark> marks;
    };

    static std::optional<NSAttributedString> convert(std::string_view data, std::string* error = nullptr);
    // The same text with the base font at `fontSize` points, and its blocks and images.
    static std::optional<Page> convertPage(std::string_view data, CGFloat fontSize);
    static constexpr double baseFontSize = 12;
};

}  // namespace UIKit
