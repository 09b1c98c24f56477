/*
 * Registers a loaded font with UIKit under its PostScript name, and turns a missing font or a
 * refused name into false with an optional message.
 */
#include "coretext/CTFontManager.h"

#include "uikit/UIFont.h"

namespace CoreText {

bool CTFontManagerRegisterGraphicsFont(const std::shared_ptr<CoreGraphics::CGFont>& font,
                                       std::string* error) {
    if (!font) {
        if (error)
            *error = "The file is not a font.";
        return false;
    }
    if (!UIKit::UIFont::registerFont(font->postScriptName())) {
        if (error)
            *error = "The font \"" + font->postScriptName() + "\" is already registered.";
        return false;
    }
    return true;
}

}  // namespace CoreText
