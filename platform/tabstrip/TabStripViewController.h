#pragma once
// A paged container: the pages (child controllers from viewControllers()) sit side by side in a
// horizontally paging scroll view (containerView) under a button bar of their titles (buttonBarView).
// A page loads its view when it is first shown; only the current page hears appearance callbacks.
//
// Every scroll of the container (a drag, or a move by moveToViewController) reports an indicator
// update: by default the progressive one, with the page left, the page approached, how far (0..1) and
// whether the current index changed; its base moves the selected bar and calls
// changeCurrentIndexProgressive. With isProgressiveIndicator false, the stepwise one is called when the
// index changes. Subclasses may override either; the strip works without its appear and layout hooks.

#include <functional>
#include <memory>
#include <vector>

#include "tabstrip/ButtonBarView.h"
#include "tabstrip/IndicatorInfo.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIScrollView.h"
#include "uikit/UIViewController.h"

namespace TabStrip {

struct ButtonBarStyle {
    std::optional<UIKit::UIColor> buttonBarBackgroundColor;
    std::optional<UIKit::UIColor> buttonBarItemBackgroundColor;
    UIKit::CGFloat selectedBarHeight = 5;
    UIKit::UIColor selectedBarBackgroundColor = UIKit::UIColor::black();
    UIKit::UIFont buttonBarItemFont = UIKit::UIFont::systemFont(18);
    UIKit::UIColor buttonBarItemTitleColor = UIKit::UIColor::black();
    UIKit::CGFloat buttonBarHeight = 44;
};

class TabStripViewController : public UIKit::UIViewController, public virtual UIKit::UIScrollViewDelegate {
  public:
    using ProgressiveChange = std::function<void(ButtonBarCell* oldCell, ButtonBarCell* newCell,
                                                 double progress, bool changeCurrentIndex, bool animated)>;

    using UIViewController::UIViewController;

    // The pages, asked once when the view loads.
    virtual std::vector<std::shared_ptr<UIKit::UIViewController>> viewControllers() { return {}; }

    // Read when the view loads.
    ButtonBarStyle settings;
    ProgressiveChange changeCurrentIndexProgressive;
    bool isProgressiveIndicator = true;

    const std::shared_ptr<ButtonBarView>& buttonBarView() const { return buttonBar_; }
    const std::shared_ptr<UIKit::UIScrollView>& containerView() const { return container_; }
    const std::vector<std::shared_ptr<UIKit::UIViewController>>& pages() const { return pages_; }
    int currentIndex() const { return currentIndex_; }

    // Before the view loads, only notes the page to start on.
    void moveToViewController(int index, bool animated);

    virtual void updateIndicatorProgressive(int fromIndex, int toIndex, double progress,
                                            bool indexWasChanged);
    virtual void updateIndicator(int fromIndex, int toIndex);

    void viewDidLoad() override;
    std::vector<std::shared_ptr<UIKit::UIViewController>> childrenForAppearance() const override;
    void scrollViewDidScroll(UIKit::UIScrollView& scrollView) override;

  private:
    friend class PageContainerView;
    // Fits the content size and the loaded pages to the container's size (its every layout pass).
    void layoutPages();
    void showPage(int index);
    UIKit::CGFloat pageWidth() const;

    std::shared_ptr<ButtonBarView> buttonBar_;
    std::shared_ptr<UIKit::UIScrollView> container_;
    std::vector<std::shared_ptr<UIKit::UIViewController>> pages_;
    int currentIndex_ = 0;
    bool animatingMove_ = false;
    bool relayingOut_ = false;
};

}  // namespace TabStrip
