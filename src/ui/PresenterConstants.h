#pragma once
// Fixed values of the presentation kit.

#include <string>

namespace lvt {

struct PresenterConstants {
    struct Values {
        // The side margin of the default width, and the default height as a share of the parent.
        static constexpr float defaultSideMargin = 30.0f;
        static constexpr float defaultHeightPercentage = 0.66f;
    };
    struct Strings {
        static inline const std::string alertTitle = "Alert";
        static inline const std::string alertBody = "This is an alert.";
    };
};

}  // namespace lvt
