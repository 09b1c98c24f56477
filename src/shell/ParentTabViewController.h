#pragma once
// The one pager container: pages side by side under a strip of their titles, switched by a swipe or a
// tap on a title. It only configures the strip, supplies the pages and reports page changes to its
// owner: at every progress update while the pages scroll, and at every stepwise update. With the strip
// hidden the pages take its height as well.

#include <cstddef>
#include <memory>
#include <vector>

#include "service/model/TabEntity.h"
#include "tabstrip/TabStripViewController.h"

namespace lvt {

class BaseViewController;

class TabChangeProtocol {
  public:
    virtual ~TabChangeProtocol() = default;
    virtual void onTabChanged(int fromIndex, int toIndex) = 0;
};

class ParentTabViewController : public TabStrip::TabStripViewController {
  public:
    ParentTabViewController(std::vector<std::shared_ptr<TabEntity>> tabList,
                            std::vector<std::shared_ptr<UIKit::UIViewController>> tabViewController,
                            bool isHiddenTab);
    // From an archive: no pages and a visible strip.
    explicit ParentTabViewController(const UIKit::NSCoder& coder);

    std::vector<std::shared_ptr<TabEntity>> tabList;
    std::vector<std::shared_ptr<UIKit::UIViewController>> tabViewController;
    std::weak_ptr<TabChangeProtocol> tabChangeProtocol;
    // The screen that owns the container.
    std::weak_ptr<BaseViewController> parenViewController;

    // Moves to each of the first `pageCount` pages in turn, without animation, so that every one loads
    // its view, and then to `finalPage`.
    void visitPages(std::size_t pageCount, int finalPage);

    std::vector<std::shared_ptr<UIKit::UIViewController>> viewControllers() override;
    void viewDidLoad() override;
    void updateIndicatorProgressive(int fromIndex, int toIndex, double progress,
                                    bool indexWasChanged) override;
    void updateIndicator(int fromIndex, int toIndex) override;

  protected:
    bool isHiddenTab = false;

  private:
    void applyStripSettings();
    void report(int fromIndex, int toIndex);
};

}  // namespace lvt
