/*
 * Measures wrapped text, cuts out a slice of it and reads it as HTML, passing the work to the
 * UIKit and service helpers and keeping no state.
 */
#include "shell/StringExtension.h"

#include <cmath>
#include <limits>

#include "foundation/Log.h"
#include "service/StringUtils.h"
#include "uikit/NSStringDrawing.h"

namespace lvt {

double StringExtension::heightForWidth(const std::string& text, const UIKit::UIFont& font, double width) {
    // The height limit is the largest double, so only `width` wraps the text. A fractional height
    // is rounded up, 33.2 to 34, so the last line still fits.
    const UIKit::CGRect rect =
        UIKit::NSStringDrawing::boundingRect(text, {width, std::numeric_limits<double>::max()}, font);
    return std::ceil(rect.size.height);
}

std::optional<std::string> StringExtension::slice(std::string_view text, std::string_view from,
                                                  std::string_view to) {
    return StringUtils::slice(text, from, to);
}

std::optional<UIKit::NSAttributedString> StringExtension::htmlToAttributedText(std::string_view text) {
    std::string error;
    std::optional<UIKit::NSAttributedString> result = UIKit::NSAttributedString::fromHTML(text, &error);
    if (!result)
        Foundation::Log::error("shell", "error: " + error);
    return result;
}

}  // namespace lvt
