/*
 * Restyles the inner field through one static function, shared by this class's own drawing and the
 * step installed for all search bars.
 */
#include "shell/AppSearchBar.h"

namespace lvt {

void AppSearchBar::styleSearchField(UIKit::UISearchBar& bar) {
    const std::shared_ptr<UIKit::UIView> field = bar.valueForKey("searchField");
    if (!field)
        return;
    const UIKit::CGSize size = bar.bounds().size;
    // A 320 by 44 bar gives a 310 by 34 field.
    field->setFrame({5, 5, size.width - 10, size.height - 10});
    field->setBackgroundColor(UIKit::UIColor::white());
}

void AppSearchBar::styleEverySearchBar() {
    UIKit::UISearchBar::setDrawingStep(&AppSearchBar::styleSearchField);
}

void AppSearchBar::draw(const UIKit::CGRect& rect) {
    styleSearchField(*this);
    UIKit::UISearchBar::draw(rect);
}

}  // namespace lvt
