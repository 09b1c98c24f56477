#pragma once
// The full results of one search text in four pager pages (songs, albums, videos, artists), 50 entries a
// request. The first appearance asks for the songs' first page; a page scrolled to its end asks for its
// next page (a drag while that page's request is on its way asks nothing). Every reply adds all four of
// its groups to the four lists, and each page is handed its whole list. The pages do not refresh.
//
//   auto results = make<SearchDetailViewController>();
//   results->strSearch = "sơn tùng";
//   root->pushViewController(results, true);

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "service/model/SearchEntity.h"
#include "service/model/SongEntity.h"
#include "service/model/TabEntity.h"
#include "shell/BaseViewController.h"
#include "shell/ParentTabViewController.h"
#include "tasks/Task.h"

namespace lvt {

class TabBaseViewController;

class SearchDetailViewController : public BaseViewController {
  public:
    static inline const std::string kScreenName = "Màn hình tìm kiếm chi tiết";
    static constexpr int kRowsPerPage = 50;

    SearchDetailViewController();

    std::weak_ptr<UIKit::UIView> mainView;
    std::weak_ptr<UIKit::UIView> viewPlayMp3Bottom;
    std::vector<std::shared_ptr<TabBaseViewController>> tabViewController;
    std::shared_ptr<ParentTabViewController> parentTabViewController;
    SongList songEntityArray;
    SongList albumEntityArray;
    std::string strSearch;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void buildTabs();
    // Asks for the shown page's result page numbered by its currentIndex.
    void loadTabPage();
    void onTabPageResponse(const Tasks::Task<std::string>& task, int pageIndex);
    // Whether the request of `page` is on its way.
    bool isLoading(const TabBaseViewController& page) const;

    static void registerInterfaceFile();

    // For tests: the latest reply, none before the first.
    const std::shared_ptr<SearchEntity>& searchReply() const { return searchEntity; }

  private:
    std::shared_ptr<SearchEntity> searchEntity;
    SongList videoEntityArray;
    SongList artistEntityArray;

    bool appeared_ = false;
    std::set<int> loadingPages_;

    std::vector<std::shared_ptr<TabEntity>> tabList;
};

}  // namespace lvt
