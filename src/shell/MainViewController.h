#pragma once
// The first screen and the bottom of the root navigation stack: the main pager (home, topics, new
// albums, new songs) under the home header, with the mini-player slot at the bottom. Its interface file
// (registered by registerInterfaceFile) connects mainView, which hosts the pager, and the slot
// viewPlayMp3Bottom with its height constraint.
//
// It loads the pages' data with three requests (home, album page, topic list) and hands each reply to
// its pages by receiver index (0 home, 1 topics, 2 new albums, 3 new songs): a
// std::shared_ptr<HomeEntity> to 0, 2 and 3 (2 also gets the album page's), the
// std::vector<std::shared_ptr<TopicEntity>> to 1. A pull on any page reloads all three; a first home
// reply that failed or cannot be read shows the no-connection view, whose button loads again. It also plays a
// song held from a notification tap when it appears.

#include <memory>
#include <vector>

#include "service/model/HomeEntity.h"
#include "service/model/TabEntity.h"
#include "service/model/TopicEntity.h"
#include "shell/BaseViewController.h"
#include "shell/OnRefeshDataProtocol.h"
#include "shell/ParentTabViewController.h"
#include "ui/CheckConnectView.h"

namespace lvt {

class TabAlbumNewViewControllerBase;
class TabHomeViewControllerBase;
class TabSongNewViewControllerBase;
class TabTopicViewControllerBase;

class MainViewController : public BaseViewController,
                           public OnReloadDataProtocol,
                           public OnRefeshDataProtocol,
                           public TabChangeProtocol {
  public:
    static inline const std::string kScreenName = "Màn hình trang chủ";
    static inline const std::string kTabEventCategory = "Danh mục hành động ở màn hình Trang chủ";

    using BaseViewController::BaseViewController;

    std::shared_ptr<ParentTabViewController> parentTabViewController;
    std::shared_ptr<HomeEntity> homeEntityAlbumAll;
    // The first appearance has started loading; tab analytics only from then on.
    bool isLoadded = false;
    std::shared_ptr<TabHomeViewControllerBase> tabHomeViewController;
    std::shared_ptr<TabTopicViewControllerBase> tabTopicViewController;
    std::shared_ptr<TabAlbumNewViewControllerBase> tabAlbumViewController;
    std::shared_ptr<TabSongNewViewControllerBase> tabSongNewViewController;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void buildTabs();
    void loadData();
    void handleHomeReply(const Tasks::Task<std::string>& task);
    void handleAlbumReply(const Tasks::Task<std::string>& task);
    void handleTopicReply(const Tasks::Task<std::string>& task);
    void showLoadFailure();

    void onReloadData() override;
    void onRefeshData() override;
    void onTabChanged(int fromIndex, int toIndex) override;

    static void registerInterfaceFile();

    // For tests.
    std::shared_ptr<UIKit::UIView> miniPlayerSlot() const { return viewPlayMp3Bottom.lock(); }
    std::shared_ptr<UIKit::UIView> pagerHost() const { return mainView.lock(); }
    const std::vector<std::shared_ptr<TabEntity>>& tabs() const { return tabList; }
    const std::vector<std::shared_ptr<UIKit::UIViewController>>& pages() const { return tabViewController; }
    const std::shared_ptr<HomeEntity>& homeReply() const { return homeEntity; }
    const std::vector<std::shared_ptr<TopicEntity>>& topics() const { return topicEntityArray; }

  private:
    // None until a home reply has been read: the pages hold no data yet.
    std::shared_ptr<HomeEntity> homeEntity;
    std::vector<std::shared_ptr<TopicEntity>> topicEntityArray;
    std::weak_ptr<UIKit::UIView> viewPlayMp3Bottom;
    std::weak_ptr<UIKit::UIView> mainView;
    std::vector<std::shared_ptr<TabEntity>> tabList;
    std::vector<std::shared_ptr<UIKit::UIViewController>> tabViewController;

    std::shared_ptr<OnloadDataFinishProtocol> receiver(std::size_t index) const;
    void setContainerHidden(bool hidden);
};

}  // namespace lvt
