#pragma once
// Colours from hex text, the way the app writes its colours: "#ff2f56", "ff2f56" or "#FFF".

#include <string_view>

#include "uikit/UIColor.h"

namespace lvt {

struct UIColorExtension {
    // A leading "#" is dropped; the leading hex digits are read (0 without any). Six characters give
    // RRGGBB, three give RGB with each digit doubled. Any other length gives black at `alpha`.
    static UIKit::UIColor fromHex(std::string_view hex, double alpha = 1.0);
};

}  // namespace lvt
