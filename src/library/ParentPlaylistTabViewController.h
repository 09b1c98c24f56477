#pragma once
// The pager of the local library screen: the song page and the video page under a strip of their
// titles, with an edit button at the strip's end that opens the multi-select list for the page in
// front. It skips the pager's own appear and layout steps: on appearing it only notes the page area's
// frame as its reference (50 points taller once a song has been started in this run), and on every
// progressive page change it moves the page area from that reference (adjustPageArea).

#include <memory>
#include <optional>
#include <vector>

#include "service/model/TabEntity.h"
#include "shell/BaseViewController.h"
#include "shell/ListentType.h"
#include "shell/ParentTabViewController.h"
#include "shell/SongPageDevice.h"
#include "uikit/NSLayoutConstraint.h"
#include "uikit/UIButton.h"

namespace lvt {

class ParentPlaylistTabViewController : public ParentTabViewController {
  public:
    static constexpr UIKit::CGFloat kEditStripWidth = 96;
    static constexpr UIKit::CGFloat kPageAreaStep = 50;

    ParentPlaylistTabViewController(std::vector<std::shared_ptr<TabEntity>> tabList,
                                    std::vector<std::shared_ptr<UIKit::UIViewController>> tabViewController,
                                    bool isHiddenTab);

    std::weak_ptr<UIKit::UIView> viewbtnUpdate;
    int focusedTabIndex = 0;
    SongPageDevice songPageDevice = SongPageDevice::offline;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void updateIndicatorProgressive(int fromIndex, int toIndex, double progress,
                                    bool indexWasChanged) override;

    void adjustPageArea(int toIndex);
    void btnUpdateTouchUpInside(UIKit::UIButton& sender);
    void reloadAfterRemoval(ListentType playType);

    static void registerInterfaceFile();

  private:
    std::weak_ptr<UIKit::NSLayoutConstraint> viewUpdateContraints;
    std::optional<UIKit::CGRect> containerViewFrame;
    std::optional<UIKit::CGRect> containerViewFrameStart;
    UIKit::CGFloat xStart = 0;
    UIKit::CGFloat yStart = 0;
    UIKit::CGFloat widthStart = 0;
    UIKit::CGFloat heightStart = 0;
    bool isViewDidAppear = false;
};

}  // namespace lvt
