/*
 * Builds the white, clipping root of a page and the scroll view or table that fills it. The root
 * is made first and passed in, and the filler adds its view to it.
 */
#include "browse/PageViews.h"

namespace lvt {

using namespace UIKit;

namespace {

template <class View>
std::shared_ptr<View> filling(UIView& root) {
    // The frame is the root's bounds at this moment; the flexible mask below keeps the view
    // filling a root resized from its initial 375 x 667.
    auto view = make<View>(root.bounds());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view->setAlwaysBounceVertical(true);
    view->setBackgroundColor(UIColor::white());
    root.addSubview(view);
    return view;
}

}  // namespace

std::shared_ptr<UIView> PageViews::root() {
    auto root = make<UIView>(CGRect{0, 0, 375, 667});
    root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    root->setBackgroundColor(UIColor::white());
    root->setClipsToBounds(true);
    return root;
}

std::shared_ptr<UIScrollView> PageViews::scrollView(UIView& root) {
    return filling<UIScrollView>(root);
}

std::shared_ptr<UITableView> PageViews::tableView(UIView& root) {
    return filling<UITableView>(root);
}

}  // namespace lvt
