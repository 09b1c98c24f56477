#pragma once
// The new-songs page, fourth page of the main pager: the new songs of the home reply, videos left out,
// in one table. A reply without the list keeps the rows. A tap plays the song alone through the parent
// screen; pulling the table down asks the main pager to reload.

#include <memory>
#include <vector>

#include "browse/RefreshingPage.h"
#include "service/model/HomeEntity.h"
#include "shell/TabSongNewViewControllerBase.h"
#include "uikit/UITableView.h"

namespace lvt {

class TabSongNewViewController : public RefreshingPage,
                                 public TabSongNewViewControllerBase,
                                 public UIKit::UITableViewDataSource,
                                 public UIKit::UITableViewDelegate {
  public:
    TabSongNewViewController(const std::shared_ptr<BaseViewController>& parent,
                             std::shared_ptr<TabEntity> tabEntity);

    using OnloadDataFinishProtocol::onloadDataFinish;
    void onloadDataFinish(const std::shared_ptr<HomeEntity>& entity) override;

    long numberOfRowsInSection(UIKit::UITableView& table, long section) override;
    std::shared_ptr<UIKit::UITableViewCell> cellForRowAt(UIKit::UITableView& table,
                                                         const UIKit::IndexPath& indexPath) override;
    void didSelectRowAt(UIKit::UITableView& table, const UIKit::IndexPath& indexPath) override;

    // The page's table and songs, for its tests.
    std::shared_ptr<UIKit::UITableView> songNewTable() const { return tableViewSongNew.lock(); }
    const std::vector<std::shared_ptr<SongEntity>>& songsNew() const { return songNewEntityArray; }

    static void registerInterfaceFile();

  protected:
    std::shared_ptr<UIKit::UIScrollView> pulledView() const override { return tableViewSongNew.lock(); }

  private:
    std::shared_ptr<HomeEntity> homeEntity;
    std::weak_ptr<UIKit::UITableView> tableViewSongNew;
    std::vector<std::shared_ptr<SongEntity>> songNewEntityArray;
};

}  // namespace lvt
