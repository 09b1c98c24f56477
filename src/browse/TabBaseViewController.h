#pragma once
// The base of every page of a pager: its descriptor (the strip title; position 0 is the first page),
// the screen that made it and owns its pager (held weakly), the play type of its taps, a page counter
// that rises at every drag ending with the end of the content in view, and a kind key its screen may
// set. The first page of a pager shown in the side drawer takes the drawer's pan gesture and is
// recorded as panGesturePage, where the left menu gives the gesture back after a side screen. The
// page's view comes from the interface file named after its class.

#include <memory>
#include <optional>
#include <string>

#include "service/model/TabEntity.h"
#include "shell/ListentType.h"
#include "shell/OnloadDataFinishProtocol.h"
#include "tabstrip/IndicatorInfo.h"
#include "uikit/UIGestureRecognizer.h"
#include "uikit/UIScrollView.h"
#include "uikit/UIViewController.h"

namespace lvt {

class BaseViewController;

class TabBaseViewController : public UIKit::UIViewController,
                              public TabStrip::IndicatorInfoProvider,
                              public virtual UIKit::UIScrollViewDelegate {
  public:
    TabBaseViewController(const std::shared_ptr<BaseViewController>& parent,
                          std::shared_ptr<TabEntity> tabEntity,
                          std::optional<ListentType> listentType = std::nullopt);

    std::weak_ptr<BaseViewController> parenViewController;
    std::optional<ListentType> listentType;
    long currentIndex = 0;
    std::string tabType;

    // The last first page that took the drawer's pan gesture (the left menu's slot).
    static std::weak_ptr<UIKit::UIViewController>& panGesturePage();

    TabStrip::IndicatorInfo indicatorInfo() const override;
    void viewDidAppear(bool animated) override;
    void scrollViewDidEndDragging(UIKit::UIScrollView& scrollView, bool willDecelerate) override;

    // Raises currentIndex when the end of the content is in view; on the search results it also asks for
    // the next page, unless this page's request is still on its way.
    void loadMoreIfAtBottom(UIKit::UIScrollView& scrollView);

  protected:
    // A page that takes its parent screen's data (an OnloadDataFinishProtocol) joins the parent's
    // listeners here, after those made before it.
    void didInit() override;
    // Asks the parent screen's reload listener to load again.
    void askParentToReload();
    // A pan on the page: as it begins, the side drawer shows its menu (when `openMenu`); as it changes, its
    // place is logged after `what`.
    void followPan(UIKit::UIGestureRecognizer& gesture, bool openMenu, const std::string& what);

  private:
    std::shared_ptr<TabEntity> tabEntity;

    void takeDrawerPanGesture();
};

}  // namespace lvt
