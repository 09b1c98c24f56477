#pragma once
// A pager page that shows what its parent screen hands it and reloads on a pull: it owns the refresh
// control, puts it in the scroll view the page names (pulledView) when the view loads, begins it when a
// drag ends far enough down and, once the scroll view settles, asks the parent screen to reload or ends
// it. The parent's endRefreshing ends it. Like every page that takes its parent's data, it joins the
// parent's listeners when made (the page base does that).
//
//   class TabSongNewViewController : public RefreshingPage, public TabSongNewViewControllerBase, ... {
//     protected:
//       std::shared_ptr<UIKit::UIScrollView> pulledView() const override { return tableViewSongNew.lock(); }
//   };

#include <memory>
#include <optional>

#include "browse/TabBaseViewController.h"
#include "shell/OnloadDataFinishProtocol.h"
#include "uikit/UIRefreshControl.h"

namespace lvt {

class RefreshingPage : public TabBaseViewController, public virtual OnloadDataFinishProtocol {
  public:
    RefreshingPage(const std::shared_ptr<BaseViewController>& parent, std::shared_ptr<TabEntity> tabEntity,
                   std::optional<ListentType> listentType = std::nullopt);

    const std::shared_ptr<UIKit::UIRefreshControl> refreshControl;
    // Off: the control is never put in the view nor begun (the search results' pages).
    bool isShowRefeshLayout = true;

    // Puts the refresh control in pulledView and makes the page its scroll delegate.
    void viewDidLoad() override;
    void endRefreshing() override;
    void scrollViewDidEndDragging(UIKit::UIScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(UIKit::UIScrollView& scrollView) override;

  protected:
    // The scroll view the page pulls: its table, collection or scroll view once the view has loaded.
    virtual std::shared_ptr<UIKit::UIScrollView> pulledView() const = 0;
};

}  // namespace lvt
