#pragma once
// Registering font files with the process. A font registers once per PostScript name; a repeat, or no
// font, fails with an error. Registered names become available to UIKit::UIFont.

#include <memory>
#include <string>

#include "coregraphics/CGFont.h"

namespace CoreText {

// True on success; otherwise `error` (when given) says why.
bool CTFontManagerRegisterGraphicsFont(const std::shared_ptr<CoreGraphics::CGFont>& font,
                                       std::string* error = nullptr);

}  // namespace CoreText
