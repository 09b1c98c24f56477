#pragma once
// Text operations of the shell: measured height, the slice between two markers, and HTML import.

#include <optional>
#include <string>
#include <string_view>

#include "uikit/NSAttributedString.h"
#include "uikit/UIFont.h"

namespace lvt {

struct StringExtension {
    // The height of `text` set in `font` and wrapped to `width`, rounded up.
    static double heightForWidth(const std::string& text, const UIKit::UIFont& font, double width);
    // The text between the first `from` and the first `to` after it (see StringUtils::slice).
    static std::optional<std::string> slice(std::string_view text, std::string_view from,
                                            std::string_view to);
    // The text read as UTF-8 HTML; none, with "error: <reason>" on the console, when it cannot be read.
    static std::optional<UIKit::NSAttributedString> htmlToAttributedText(std::string_view text);
};

}  // namespace lvt
