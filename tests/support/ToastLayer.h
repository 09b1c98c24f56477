#pragma once
// What the window of a view shows above everything (its toasts and notices), as dumped: a toast asked
// for on a view in a window is drawn there, whatever is presented over the view. For a view in no
// window, what the view itself holds (where a toast on it stays, unseen).

#include <memory>
#include <string>

#include "uikit/UIView.h"
#include "uikit/UIWindow.h"

namespace lvt::testing {

inline std::string toastLayerText(const std::shared_ptr<UIKit::UIView>& view) {
    if (!view)
        return "";
    auto window = view->window();
    if (!window)
        return view->dump();
    for (const auto& part : window->subviews())
        if (part->className() == "UIWindowTopLayer" && !part->isHidden())
            return part->dump();
    return "";
}

}  // namespace lvt::testing
