#pragma once
// One category of the catalogue in pager pages, fixed by its kind: the video clips get three video lists
// (this year's, new ones, just downloaded), a music category album grids and a list of new songs (this
// year's albums, new albums, new songs, just downloaded; Playback has no year page). Each page's content
// comes from one "tab_category" request for the page shown: on the first appearance, at every change of
// the shown page and on a pull. A reply goes to the page it was asked for, even after a swipe. A first
// load that fails or cannot be read shows the no-connection view, whose button retries; later ones
// change nothing.
//
//   auto kpop = make<CategoryViewController>(CategoryId::CATETGORY_K_POP, "6", "6", "K-Pop");
//   navigation->pushViewController(kpop, true);

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/model/CategoryDataEntity.h"
#include "service/model/TabEntity.h"
#include "shell/CategoryId.h"
#include "shell/CategoryViewControllerBase.h"
#include "shell/OnRefeshDataProtocol.h"
#include "shell/ParentTabViewController.h"
#include "tasks/Task.h"
#include "ui/CheckConnectView.h"

namespace lvt {

class CategoryViewController : public CategoryViewControllerBase,
                               public TabChangeProtocol,
                               public OnReloadDataProtocol,
                               public OnRefeshDataProtocol {
  public:
    static inline const std::string kScreenNamePrefix = "Màn hình ";

    CategoryViewController(CategoryId categoryId, std::optional<std::string> categoryValue,
                           const std::string& menuValue, const std::string& menuName);

    std::weak_ptr<UIKit::UIView> mainView;
    std::weak_ptr<UIKit::UIView> viewPlayMp3Bottom;
    std::vector<std::shared_ptr<TabEntity>> tabList;
    std::vector<std::shared_ptr<UIKit::UIViewController>> tabViewController;
    std::string menuName;
    std::shared_ptr<ParentTabViewController> parentTabViewController;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void buildTabs();
    void buildVideoTabs();
    void buildMusicTabs();
    // Asks for the content of the page shown now.
    void loadData();
    void onCategoryResponse(const Tasks::Task<std::string>& task, int pageIndex);
    void onCategoryFailure();

    // A change of the shown page loads it, once per change.
    void onTabChanged(int fromIndex, int toIndex) override;
    void onReloadData() override;
    void onRefeshData() override;

    static void registerInterfaceFile();

    // For tests.
    const std::shared_ptr<CategoryDataEntity>& lastReply() const { return categoryEntity; }

  private:
    // Sent as "cat_id" and "cat_level".
    std::optional<std::string> categoryValue;
    // None until a reply has been shown; then the last reply, whatever page it was for.
    std::shared_ptr<CategoryDataEntity> categoryEntity;
    const CategoryId categoryId;
    std::optional<std::string> categoryLevel;
    bool isLoadViewFinish = false;

    void addPager();
    void setPagerHidden(bool hidden);
    // The page of the latest request.
    std::optional<int> requestedPage_;
};

}  // namespace lvt
