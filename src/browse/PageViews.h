#pragma once
// The views of the main pager's pages' interface files: a white root that clips what scrolls inside it,
// filled by a vertical scroll view or a table.

#include <memory>
#include <optional>

#include "uikit/UINib.h"
#include "uikit/UIScrollView.h"
#include "uikit/UITableView.h"

namespace lvt {

struct PageViews {
    static std::shared_ptr<UIKit::UIView> root();
    // A scroll view or table filling `root`, bouncing vertically.
    static std::shared_ptr<UIKit::UIScrollView> scrollView(UIKit::UIView& root);
    static std::shared_ptr<UIKit::UITableView> tableView(UIKit::UIView& root);

    // Register the interface file of the page class Page under its class name: the root filled by a
    // table of rows `rowHeight` high (else the table's own), or by a scroll view. The page, when there is
    // one, takes the root as its view and the table as its `table`, or the scroll view as its scrollView,
    // which `fill` then fills.
    template <class Page>
    static void registerTablePage(std::weak_ptr<UIKit::UITableView> Page::*table,
                                  std::optional<UIKit::CGFloat> rowHeight = std::nullopt) {
        UIKit::UINib::registerOwned<Page>([table, rowHeight](const std::shared_ptr<Page>& page) {
            auto root = PageViews::root();
            auto rows = tableView(*root);
            if (rowHeight)
                rows->setRowHeight(*rowHeight);
            if (page)
                (*page).*table = rows;
            return root;
        });
    }
    template <class Page, class Fill>
    static void registerScrollPage(Fill fill) {
        UIKit::UINib::registerOwned<Page>([fill](const std::shared_ptr<Page>& page) {
            auto root = PageViews::root();
            auto scroll = scrollView(*root);
            if (page) {
                page->scrollView = scroll;
                fill(page, scroll);
            }
            return root;
        });
    }
};

}  // namespace lvt
