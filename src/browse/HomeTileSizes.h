#pragma once
// The tile sizes of the main pager's pages that depend on a narrow screen (320 points wide or less, as
// the screen width was read once).

#include "uikit/UIGeometry.h"

namespace lvt {

struct HomeTileSizes {
    static bool isNarrow();
    // The slider's square tiles: 240 on a narrow screen, else 277.
    static UIKit::CGFloat sliderSide();
    // A topic tile of the home page: 200 x 62 on a narrow screen, else 300 x 93.
    static UIKit::CGSize topicTile();
};

}  // namespace lvt
