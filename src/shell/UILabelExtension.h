#pragma once
// HTML text in a label, set in the label's own font.

#include <string>

namespace UIKit {
class UILabel;
}

namespace lvt {

struct UILabelExtension {
    // Shows `html` in a span of the label's font family and size (inside a centred paragraph when
    // `centred`). Text that cannot be read leaves the label empty.
    static void setHTML(UIKit::UILabel& label, const std::string& html, bool centred);
};

}  // namespace lvt
