/*
 * Builds the search header in code and passes its events on to a weakly held delegate. loadView
 * registers the builder, lets the base class load, then makes the header the field's delegate and
 * gives the field focus. Edits and the return key go to the delegate as text, while both buttons
 * end in popDelegateScreen.
 */
#include "ui/SearchHeaderView.h"

#include "ui/ViewExtensions.h"
#include "uikit/UIImage.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

namespace {

// Back on the left, the field in the middle, clear on the right.
std::shared_ptr<UIView> headerInterface(const std::shared_ptr<SearchHeaderView>& header) {
    // Laid out for a width of 375: 44 for back, 287 for the field and 44 for clear. When the width
    // changes, the field absorbs the difference and clear keeps to the right edge.
    auto content = make<UIView>(CGRect{0, 0, 375, 50});
    content->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    auto back = make<UIButton>(CGRect{0, 0, 44, 50});
    back->setImage(UIImage::named("ic_header_back"), UIControlStateNormal);
    auto field = make<UITextField>(CGRect{44, 8, 287, 34});
    field->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    field->placeholder = "Tìm kiếm";
    auto clear = make<UIButton>(CGRect{331, 0, 44, 50});
    clear->setTitle("Hủy");
    clear->setTitleColor(UIColor::white());
    clear->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
    addSubviews(*content, {back, field, clear});
    // Without a header the views are still built, only with nothing connected.
    if (header) {
        header->txtSearch = field;
        back->addTarget(header, &SearchHeaderView::btnSearchBack, UIControlEventTouchUpInside);
        clear->addTarget(header, &SearchHeaderView::btnDestroyTouchUpInside, UIControlEventTouchUpInside);
        field->addTarget(header, &SearchHeaderView::txtSearchEditingChange, UIControlEventEditingChanged);
    }
    return content;
}

}  // namespace

void SearchHeaderView::loadView() {
    // The builder has to be registered before the base class loads, and txtSearch is read only
    // after that.
    registerInterfaceFile<SearchHeaderView>(headerInterface);
    BaseView::loadView();
    if (auto field = txtSearch.lock()) {
        field->setDelegate(selfAs<SearchHeaderView>());
        field->becomeFirstResponder();
    }
}

void SearchHeaderView::popDelegateScreen() {
    // The delegate's interface says nothing of screens, so this cast finds out whether it is also
    // a view controller. A delegate that is gone or is no controller gives null, and the tap does
    // nothing.
    auto screen = std::dynamic_pointer_cast<UIViewController>(delegate.lock());
    if (!screen)
        return;
    if (auto navigation = screen->navigationController())
        navigation->popViewController(true);
}

void SearchHeaderView::btnSearchBack(UIButton&) {
    popDelegateScreen();
}

void SearchHeaderView::btnDestroyTouchUpInside(UIButton&) {
    popDelegateScreen();
}

void SearchHeaderView::txtSearchEditingChange(UITextField& sender) {
    if (auto d = delegate.lock())
        d->searchTextChanged(sender.text());
}

bool SearchHeaderView::textFieldShouldReturn(UITextField& field) {
    // The keyboard is given up even when no delegate is left to receive the text.
    field.resignFirstResponder();
    if (auto d = delegate.lock())
        d->searchSubmitted(field.text());
    return true;
}

}  // namespace lvt
