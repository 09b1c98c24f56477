#pragma once
// The home page, first page of the main pager: a slider of new Vietnamese albums with its page
// control, the newest songs (videos left out, six at most), the four chart tiles, a row of new
// Vietnamese and one of new US-UK albums, the topics and the hot videos, one section under the other in
// a vertical scroll view. The main pager hands it the home reply and the topic list; it sends no
// request. A tap plays the album or song through the parent screen, opens the video player on the hot
// videos, the charts at a chart or a topic's playlists; the "more" buttons move the pager or open the
// charts or the video clips, and record their analytics event. Pulling the page down asks the main
// pager to reload.

#include <memory>
#include <vector>

#include "browse/RefreshingPage.h"
#include "browse/SectionStack.h"
#include "service/model/BXHEntity.h"
#include "service/model/HomeEntity.h"
#include "service/model/TopicEntity.h"
#include "shell/TabHomeViewControllerBase.h"
#include "uikit/NSLayoutConstraint.h"
#include "uikit/UICollectionView.h"
#include "uikit/UIGestureRecognizer.h"
#include "uikit/UIPageControl.h"
#include "uikit/UITableView.h"

namespace lvt {

class HorizontalLinearFlowLayout;

class TabHomeViewController : public RefreshingPage,
                              public TabHomeViewControllerBase,
                              public UIKit::UICollectionViewDataSource,
                              public UIKit::UICollectionViewDelegateFlowLayout,
                              public UIKit::UITableViewDataSource,
                              public UIKit::UITableViewDelegate {
  public:
    using SongList = std::vector<std::shared_ptr<SongEntity>>;
    static inline const std::string kEventCategory = "Danh mục hành động ở màn hình Trang chủ";

    TabHomeViewController(const std::shared_ptr<BaseViewController>& parent,
                          std::shared_ptr<TabEntity> tabEntity);

    std::weak_ptr<UIKit::UIScrollView> scrollView;

    void viewDidLayoutSubviews() override;

    // While the gesture begins the side drawer shows its menu; while it changes its place is logged. No
    // gesture is bound to it: the page takes the drawer's own pan gesture through the page base, and a
    // pan of its own would take the page's vertical scrolling.
    void tapHandler(UIKit::UIGestureRecognizer& gesture);
    void fillSlider();
    // Scrolls the slider to page `page` and marks it in the page control.
    void moveSlider(long page);
    void fillCharts();
    void fillVideoHot();
    void fillAlbumNew();
    void setTopics(const std::vector<std::shared_ptr<TopicEntity>>& topics) override;
    void fillSongNew();

    // Moves the main pager to `page`, animated.
    void openPagerPage(int page);

    using OnloadDataFinishProtocol::onloadDataFinish;

    void onloadDataFinish(const std::shared_ptr<HomeEntity>& entity) override;

    // Actions of the page control and the "more" buttons.
    void pageControlValueChange(UIKit::UIPageControl& sender);
    void btnMoreSongNewTouchUpInside(UIKit::UIButton& sender);
    void btnBXHTouchUpInside(UIKit::UIButton& sender);
    void btnAlbumNew(UIKit::UIButton& sender);
    void btnTopicMoreTouchUpInside(UIKit::UIButton& sender);
    void btnVideoHotMoreTouchUpInside(UIKit::UIButton& sender);

    long numberOfItemsInSection(UIKit::UICollectionView& collection, long section) override;
    std::shared_ptr<UIKit::UICollectionViewCell> cellForItemAt(UIKit::UICollectionView& collection,
                                                               const UIKit::IndexPath& indexPath) override;
    std::optional<UIKit::CGSize> sizeForItemAt(UIKit::UICollectionView& collection,
                                               const UIKit::IndexPath& indexPath) override;
    // The table delegate's own willDisplayCell stays as it is beside the collections' one.
    using UIKit::UITableViewDelegate::willDisplayCell;
    void willDisplayCell(UIKit::UICollectionView& collection,
                         const std::shared_ptr<UIKit::UICollectionViewCell>& cell,
                         const UIKit::IndexPath& indexPath) override;
    void didSelectItemAt(UIKit::UICollectionView& collection, const UIKit::IndexPath& indexPath) override;

    long numberOfRowsInSection(UIKit::UITableView& table, long section) override;
    std::shared_ptr<UIKit::UITableViewCell> cellForRowAt(UIKit::UITableView& table,
                                                         const UIKit::IndexPath& indexPath) override;
    void didSelectRowAt(UIKit::UITableView& table, const UIKit::IndexPath& indexPath) override;

    // Marks the slider's page in the page control, then ends the pull as every page does.
    void scrollViewDidEndDecelerating(UIKit::UIScrollView& scrollView) override;

    // The sections' views and lists, for the page's tests.
    std::shared_ptr<UIKit::UICollectionView> sliderView() const { return sliderCollectionView.lock(); }
    std::shared_ptr<UIKit::UIPageControl> sliderPageControl() const { return pageControl.lock(); }
    std::shared_ptr<UIKit::UITableView> songNewTable() const { return tableViewSongNew.lock(); }
    std::shared_ptr<UIKit::UICollectionView> chartGrid() const { return collectionViewBXH.lock(); }
    std::shared_ptr<UIKit::UICollectionView> albumNew1Row() const { return collectionViewAlbumNew1.lock(); }
    std::shared_ptr<UIKit::UICollectionView> albumNew2Row() const { return collectionViewAlbumNew2.lock(); }
    std::shared_ptr<UIKit::UICollectionView> topicRow() const { return collectionViewTopic.lock(); }
    std::shared_ptr<UIKit::UICollectionView> videoHotGrid() const { return collectionViewVideoHot.lock(); }
    std::shared_ptr<UIKit::NSLayoutConstraint> sliderHeight() const {
        return sliderCollectionHeightConstraints.lock();
    }
    std::shared_ptr<UIKit::NSLayoutConstraint> topicRowHeight() const {
        return topicCollectionHeightConstraints.lock();
    }
    std::shared_ptr<UIKit::NSLayoutConstraint> chartGridHeightConstraint() const {
        return collectionViewBXHHeightConstraints.lock();
    }
    std::shared_ptr<UIKit::NSLayoutConstraint> videoHotGridHeight() const {
        return collectionViewVideoHotHeightConstraints.lock();
    }
    std::shared_ptr<UIKit::NSLayoutConstraint> albumNew1RowHeight() const {
        return collectionViewAlbumNew1HeightConstraints.lock();
    }
    const SongList& songsNew() const { return songNewEntityArray; }
    const std::vector<std::shared_ptr<BXHEntity>>& charts() const { return bxhEntityArray; }
    const SongList& albumsNew1() const { return albumNew1EntityArray; }
    const UIKit::CGSize& albumNew1TileSize() const { return cgSizeAlbumNew1; }
    const SongList& albumsNew2() const { return albumNew2EntityArray; }
    const UIKit::CGSize& albumNew2TileSize() const { return cgSizeAlbumNew2; }
    const SongList& videosHot() const { return videoHotEntityArray; }
    const std::shared_ptr<HomeEntity>& homeReply() const { return homeEntity; }
    const SongList& sliderSongs() const { return sliderArray; }
    const std::vector<std::shared_ptr<TopicEntity>>& topics() const { return topicEntityArray; }

    static void registerInterfaceFile();

  protected:
    std::shared_ptr<UIKit::UIScrollView> pulledView() const override { return scrollView.lock(); }

  private:
    std::shared_ptr<HomeEntity> homeEntity;
    SongList sliderArray;
    std::vector<std::shared_ptr<TopicEntity>> topicEntityArray;
    std::weak_ptr<UIKit::NSLayoutConstraint> collectionViewAlbumNew2HeightConstraints;
    std::shared_ptr<HorizontalLinearFlowLayout> sliderCollectionViewLayout;

    // Places the sections one under the other at their heights and sizes the scroll view's content.
    void layoutSections();
    // The album, slider or song at `index` of `list`, or none outside it.
    static std::shared_ptr<SongEntity> entryAt(const SongList& list, long index);
    void play(const std::shared_ptr<SongEntity>& song);
    void openVideo(long index);
    void sendMoreEvent(const std::string& action);

    std::unique_ptr<SectionStack> sections_;
    // The new songs' table is as high as its rows.
    std::shared_ptr<UIKit::NSLayoutConstraint> songNewHeight_;

    std::weak_ptr<UIKit::UICollectionView> sliderCollectionView;
    std::weak_ptr<UIKit::UIPageControl> pageControl;
    std::weak_ptr<UIKit::UITableView> tableViewSongNew;
    std::weak_ptr<UIKit::UICollectionView> collectionViewBXH;
    std::weak_ptr<UIKit::UICollectionView> collectionViewAlbumNew1;
    std::weak_ptr<UIKit::UICollectionView> collectionViewAlbumNew2;
    std::weak_ptr<UIKit::UICollectionView> collectionViewTopic;
    std::weak_ptr<UIKit::UICollectionView> collectionViewVideoHot;
    std::weak_ptr<UIKit::NSLayoutConstraint> sliderCollectionHeightConstraints;
    std::weak_ptr<UIKit::NSLayoutConstraint> topicCollectionHeightConstraints;
    std::weak_ptr<UIKit::NSLayoutConstraint> collectionViewBXHHeightConstraints;
    std::weak_ptr<UIKit::NSLayoutConstraint> collectionViewVideoHotHeightConstraints;
    std::weak_ptr<UIKit::NSLayoutConstraint> collectionViewAlbumNew1HeightConstraints;
    SongList songNewEntityArray;
    std::vector<std::shared_ptr<BXHEntity>> bxhEntityArray;
    SongList albumNew1EntityArray;
    UIKit::CGSize cgSizeAlbumNew1;
    SongList albumNew2EntityArray;
    UIKit::CGSize cgSizeAlbumNew2;
    SongList videoHotEntityArray;
};

}  // namespace lvt
