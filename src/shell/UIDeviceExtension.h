#pragma once
// The marketing name of the device ("iPhone X", "iPad 5 Wi-Fi", "iPhone Simulator"), sent to the
// service when signing in.

#include <string>

namespace UIKit {
class UIDevice;
}

namespace lvt {

struct UIDeviceExtension {
    // Phones and tablets name their variant ("Wi-Fi", "GSM") when `withVariant`.
    static std::string modelName(const UIKit::UIDevice& device, bool withVariant = true);
    // The same for a machine identifier and an interface idiom (see UIKit::UIUserInterfaceIdiom).
    static std::string modelName(const std::string& identifier, int idiom, bool withVariant);
};

}  // namespace lvt
