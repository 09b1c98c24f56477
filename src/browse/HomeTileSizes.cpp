/*
 * Derives the tile sizes from one width test: a 320-point screen counts as narrow, a 321-point one
 * does not.
 */
#include "browse/HomeTileSizes.h"

#include "shell/ConstantsSize.h"

namespace lvt {

bool HomeTileSizes::isNarrow() {
    return ConstantsSize::screenWidth() <= 320;
}

UIKit::CGFloat HomeTileSizes::sliderSide() {
    return isNarrow() ? 240 : 277;
}

UIKit::CGSize HomeTileSizes::topicTile() {
    return isNarrow() ? UIKit::CGSize{200, 62} : UIKit::CGSize{300, 93};
}

}  // namespace lvt
