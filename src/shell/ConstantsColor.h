#pragma once
// The app's fixed colours, each built from its hex text on first use. Members that share a value are
// still separate colours.

#include "uikit/UIColor.h"

namespace lvt {

struct ConstantsColor {
    static const UIKit::UIColor& windowBackground();     // #ff2f56
    static const UIKit::UIColor& gradientStart();        // #FB6B60
    static const UIKit::UIColor& primary();              // #FF2D55, the accent colour
    static const UIKit::UIColor& gradientEnd();          // #FF2E55
    static const UIKit::UIColor& menuRowBackground();    // #2C2C2C
    static const UIKit::UIColor& tabTitle();             // #000000
    static const UIKit::UIColor& tabBarBackground();     // #ededed
    static const UIKit::UIColor& lightGreyText();        // #B7B5B4
    static const UIKit::UIColor& bitrateDefault();       // #000000
    static const UIKit::UIColor& bitrateLow();           // #92d94a, 128 to 192 kbps
    static const UIKit::UIColor& bitrateHigh();          // #4A90E2, 193 to 320 kbps
    static const UIKit::UIColor& bitrate500();           // #f5a725
    static const UIKit::UIColor& bitrateLossless();      // #FF2D55
    static const UIKit::UIColor& bitrateMobile();        // #000000, the 32 kbps file
    static const UIKit::UIColor& videoQualityDefault();  // #000000
    static const UIKit::UIColor& video360();             // #7fd323
    static const UIKit::UIColor& video480();             // #4A90E2
    static const UIKit::UIColor& video720();             // #f5a725
    static const UIKit::UIColor& video1080();            // #FF2D55
};

}  // namespace lvt
