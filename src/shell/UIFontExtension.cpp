/*
 * Looks up the application font by name, with the system font as fallback.
 */
#include "shell/UIFontExtension.h"

namespace lvt {

UIKit::UIFont UIFontExtension::mySystemFontOfSize(UIKit::CGFloat size) {
    return UIKit::UIFont::named(appFontName, size).value_or(UIKit::UIFont::systemFont(size));
}

}  // namespace lvt
