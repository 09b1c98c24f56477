#pragma once
// The accessibility label of a view: what it is called for a person who does not see it (the name of a
// button that shows only a picture). Like the platform's accessibility properties, it is kept beside the
// view rather than in it; a view that has gone takes its label with it. Main thread only.

#include <string>

namespace UIKit {

class UIView;

std::string accessibilityLabel(const UIView& view);
void setAccessibilityLabel(const UIView& view, std::string label);

}  // namespace UIKit
