#pragma once
// A list page of the video screen: the videos it is handed (entries outside the video category
// dropped), the playing one's title in the accent colour, and a tap that plays the row on the screen.
// What a tap asks of the related lists is the page's own: the playlist page refreshes them, the
// same-singer and same-kind pages leave them as they are. A value that is no list is ignored.

#include <memory>
#include <vector>

#include "browse/TabBaseViewController.h"
#include "service/model/SongEntity.h"
#include "shell/OnloadDataFinishProtocol.h"
#include "uikit/UITableView.h"

namespace lvt {

class TabVideoListViewController : public TabBaseViewController,
                                   public virtual OnloadDataFinishProtocol,
                                   public UIKit::UITableViewDataSource,
                                   public UIKit::UITableViewDelegate {
  public:
    using SongList = std::vector<std::shared_ptr<SongEntity>>;

    // Joins the parent's listener list when made. `reloadsRelated`: whether a tap refreshes the screen's
    // related lists.
    TabVideoListViewController(const std::shared_ptr<BaseViewController>& parent,
                               std::shared_ptr<TabEntity> tabEntity, bool reloadsRelated);

    std::weak_ptr<UIKit::UITableView> tableViewSong;
    SongList songEntityArray;

    void viewDidLoad() override;
    using OnloadDataFinishProtocol::onloadDataFinish;
    void onloadDataFinish(const SongList& list) override;
    void reloadVideos();

    long numberOfRowsInSection(UIKit::UITableView& table, long section) override;
    std::shared_ptr<UIKit::UITableViewCell> cellForRowAt(UIKit::UITableView& table,
                                                         const UIKit::IndexPath& indexPath) override;
    void didSelectRowAt(UIKit::UITableView& table, const UIKit::IndexPath& indexPath) override;

  protected:
    // Registers the page's interface file (one table filling it) under the page's class name first.
    void loadView() override;

  private:
    const bool reloadsRelated_;
};

}  // namespace lvt
