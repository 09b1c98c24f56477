#pragma once
// The views that react to touches (controls, rows, views with a recogniser) and are drawn on the screen
// where no touch reaches them: a touch reaches a view only inside the bounds of each view it lies in, while
// a view that does not clip draws what lies past its bounds. Each is named with its class, its text where
// it has one and the part of the window it is drawn in but not touched.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "uikit/UICollectionViewCell.h"
#include "uikit/UIControl.h"
#include "uikit/UILabel.h"
#include "uikit/UITableViewCell.h"
#include "uikit/UIView.h"

namespace lvt::testing {

namespace unreached {

inline bool reacts(const UIKit::UIView& view) {
    if (dynamic_cast<const UIKit::UIControl*>(&view) || dynamic_cast<const UIKit::UITableViewCell*>(&view) ||
        dynamic_cast<const UIKit::UICollectionViewCell*>(&view))
        return true;
    const auto& recognizers = view.gestureRecognizers();
    return std::any_of(recognizers.begin(), recognizers.end(), [](const auto& r) { return r->isEnabled(); });
}

inline std::string textIn(const UIKit::UIView& view) {
    if (auto label = dynamic_cast<const UIKit::UILabel*>(&view);
        label && label->text() && !label->text()->empty())
        return *label->text();
    for (const auto& child : view.subviews())
        if (auto text = textIn(*child); !text.empty())
            return text;
    return {};
}

// `drawn`: the part of the window the parent's drawing may show (clipped by the views that clip);
// `reached`: the part where a touch reaches the parent's subviews (within every view above).
inline void collect(const std::shared_ptr<UIKit::UIView>& parent, const UIKit::CGRect& drawn,
                    const UIKit::CGRect& reached, std::vector<std::string>& found) {
    for (const auto& view : parent->subviews()) {
        if (view->isHidden() || view->alpha() < 0.01)
            continue;
        const UIKit::CGRect frame = view->convertRectTo(view->bounds(), nullptr);
        const UIKit::CGRect shown = frame.intersection(drawn);
        if (shown.width() < 1 || shown.height() < 1) {
            if (view->clipsToBounds())
                continue;
        } else if (reacts(*view) && view->isUserInteractionEnabled()) {
            const UIKit::CGRect touched = frame.intersection(reached);
            if (touched.width() < shown.width() - 1 || touched.height() < shown.height() - 1)
                found.push_back(view->className() + " \"" + textIn(*view) + "\" drawn in " +
                                CoreGraphics::toString(shown) + ", touched in " +
                                CoreGraphics::toString(touched));
        }
        if (!view->isUserInteractionEnabled())
            continue;
        collect(view, view->clipsToBounds() ? shown : drawn, frame.intersection(reached), found);
    }
}

}  // namespace unreached

inline std::vector<std::string> viewsDrawnWhereNoTouchReaches(const std::shared_ptr<UIKit::UIView>& window) {
    std::vector<std::string> found;
    const UIKit::CGRect screen = window->bounds();
    unreached::collect(window, screen, screen, found);
    return found;
}

}  // namespace lvt::testing
