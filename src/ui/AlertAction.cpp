/*
 * Gives the title colour of an alert button from its style: the preset kinds return fixed colours
 * built once on first use, and a custom kind returns the colour stored in it.
 */
#include "ui/AlertAction.h"

namespace lvt {

UIKit::UIColor AlertActionStyle::textColor() const {
    static const UIKit::UIColor green(58 / 255.0, 213 / 255.0, 91 / 255.0, 1);
    static const UIKit::UIColor grey(151 / 255.0, 151 / 255.0, 151 / 255.0, 1);
    static const UIKit::UIColor red(255 / 255.0, 103 / 255.0, 100 / 255.0, 1);
    switch (kind_) {
        case Kind::custom:
            return colour_;
        case Kind::defaultStyle:
            return green;
        case Kind::cancel:
            return grey;
        case Kind::destructive:
            return red;
    }
    return green;
}

}  // namespace lvt
