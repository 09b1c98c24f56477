#pragma once
// The views of the main pager's pages' interface files: a white root that clips what scrolls inside it,
// filled by a vertical scroll view or a table.

#include <memory>

#include "uikit/UIScrollView.h"
#include "uikit/UITableView.h"

namespace lvt {

struct PageViews {
    static std::shared_ptr<UIKit::UIView> root();
    // A scroll view or table filling `root`, bouncing vertically.
    static std::shared_ptr<UIKit::UIScrollView> scrollView(UIKit::UIView& root);
    static std::shared_ptr<UIKit::UITableView> tableView(UIKit::UIView& root);
};

}  // namespace lvt
