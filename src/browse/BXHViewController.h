#pragma once
// The charts screen: every chart of the service in one request ("nhac-hot.html"), shown as pager pages in
// a fixed order of chart keys, a song page per chart and, except for the keys "2" and "8", a video page
// after it. It opens on the page of the chart the opener asked for (catIdActive; "1", the default, is no
// chart and opens the first page). A pull on any page asks for the charts again and refreshes the pages in
// place. A first load that fails or cannot be read shows the no-connection view, whose button retries; a
// reply that was read but holds no chart shows the empty screen. Later failures change nothing.
//
//   auto charts = make<BXHViewController>();
//   charts->catIdActive = "5";
//   navigation->pushViewController(charts, true);

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "service/model/TabEntity.h"
#include "service/model/TopEntity.h"
#include "shell/BXHViewControllerBase.h"
#include "shell/OnRefeshDataProtocol.h"
#include "shell/ParentTabViewController.h"
#include "tasks/Task.h"
#include "ui/CheckConnectView.h"

namespace lvt {

class BXHViewController : public BXHViewControllerBase,
                          public OnReloadDataProtocol,
                          public OnRefeshDataProtocol {
  public:
    static inline const std::string kScreenName = "Màn hình bảng xếp hạng";
    static inline const std::string kMenuValue = "bxh";
    // The charts in page order; the last two of them have no video page.
    static constexpr std::array<const char*, 8> kChartKeys{"3", "4", "5", "6", "7", "8", "9", "2"};
    static inline const std::string kMusicPage = "music";
    static inline const std::string kVideoPage = "video";

    BXHViewController();

    std::weak_ptr<UIKit::UIView> mainView;
    std::weak_ptr<UIKit::UIView> viewPlayMp3Bottom;
    std::vector<std::shared_ptr<TabEntity>> tabList;
    std::vector<std::shared_ptr<UIKit::UIViewController>> tabViewController;
    std::string catIdActive = "1";
    std::shared_ptr<ParentTabViewController> parentTabViewController;

    void viewDidLoad() override;

    void loadData();
    void onChartsResponse(const Tasks::Task<std::string>& task);
    void onChartsFailure();
    // Makes the pages and the pager for the reply's charts; once they exist, keeps them.
    void buildTabs(const TopEntity& reply);
    // Hands every page its chart's list; the first time also visits every page and opens the active one.
    void showChartPages(const std::shared_ptr<TopEntity>& reply);

    void onReloadData() override;
    void onRefeshData() override;

    static void registerInterfaceFile();

    // For tests.
    int activeTabPosition() const { return positionActiveTab; }
    const std::shared_ptr<TopEntity>& chartsReply() const { return bxhListCategoryEntity; }

  private:
    int positionActiveTab = 0;
    // None until a reply has been shown.
    std::shared_ptr<TopEntity> bxhListCategoryEntity;

    static bool hasVideoPage(const std::string& key);
    void setPagerHidden(bool hidden);
    bool pagesShown_ = false;
};

}  // namespace lvt
