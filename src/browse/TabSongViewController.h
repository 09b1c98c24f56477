#pragma once
// The list page: one table of SongEntity rows (songs, videos or artists). Its creator picks the row
// layout, the play type of its taps and, for the local lists, which list of the device it shows. The
// rows come from the parent screen's hand-over (numbered 01, 02, … before layouts 2 and 3 drop the
// videos), from the local library (layouts 7 and 8), or from the favourites or the service's
// listening history of the signed-in user (layout 7), each replacing the whole list. A tap plays the
// row through the parent screen or pushes the video player; pulling down asks the parent to reload.
//
//   auto page = make<TabSongViewController>(screen, tab, LayoutId::SONG_TYPE_THREE_TABLEVIEW_CELL,
//                                           ListentType::clickItemHavePlaylist);
//   page->onloadDataFinish(songs);  // the screen's reply, by the page's place in its listener list

#include <cstddef>
#include <memory>
#include <vector>

#include "browse/RefreshingPage.h"
#include "database/SongHistoryLoadListener.h"
#include "service/model/SongEntity.h"
#include "shell/ConstantsLayoutId.h"
#include "shell/SongPageDevice.h"
#include "uikit/UIGestureRecognizer.h"
#include "uikit/UITableView.h"

namespace lvt {

class TabSongViewController : public RefreshingPage,
                              public SongHistoryLoadListener,
                              public UIKit::UITableViewDataSource,
                              public UIKit::UITableViewDelegate {
  public:
    using LayoutId = ConstantsLayoutId::LayoutId;
    using SongList = std::vector<std::shared_ptr<SongEntity>>;

    // The page joins the parent's listener list when it is made; a page without a parent shows what it
    // is handed, and its taps and pulls do nothing.
    TabSongViewController(const std::shared_ptr<BaseViewController>& parent,
                          std::shared_ptr<TabEntity> tabEntity, LayoutId layoutId, ListentType listentType);
    // A page that held a large list hands the memory it frees back to the system.
    ~TabSongViewController() override;
    // From this many rows on, a list is large.
    static constexpr std::size_t kLargeList = 1000;

    std::weak_ptr<UIKit::UITableView> tableView;
    SongList songEntityArray;
    SongPageDevice songPageDevice = SongPageDevice::offline;

    void viewDidLoad() override;
    // Registers the layout's row, fetches the rows of the layouts with a source of their own and reloads.
    void loadData();

    using OnloadDataFinishProtocol::onloadDataFinish;

    void onloadDataFinish(const SongList& list) override;
    void onSongHistoryLoaded(const SongList& songs, const std::string& type) override;

    long numberOfRowsInSection(UIKit::UITableView& table, long section) override;
    std::shared_ptr<UIKit::UITableViewCell> cellForRowAt(UIKit::UITableView& table,
                                                         const UIKit::IndexPath& indexPath) override;
    void didSelectRowAt(UIKit::UITableView& table, const UIKit::IndexPath& indexPath) override;
    // Asks for the next page at the end of the list (the search results), then as every page does.
    void scrollViewDidEndDragging(UIKit::UIScrollView& scrollView, bool willDecelerate) override;

    // Opens the side drawer when a gesture begins.
    void tapHandlerWithGesture(UIKit::UIGestureRecognizer& gesture);
    void didPullToRefesh();

    // The height of the layout's rows.
    static UIKit::CGFloat rowHeight(LayoutId layoutId);
    static void registerInterfaceFile();

  protected:
    std::shared_ptr<UIKit::UIScrollView> pulledView() const override { return tableView.lock(); }

  private:
    LayoutId layoutId;

    // Rewires the table to the page, reloads it and hides the shared loading indicator (a message another
    // screen put up stays).
    void finishLoading();
    void playRow(const std::shared_ptr<BaseViewController>& parent, const std::shared_ptr<SongEntity>& song);
    void openVideo(const std::shared_ptr<SongEntity>& video);
};

}  // namespace lvt
