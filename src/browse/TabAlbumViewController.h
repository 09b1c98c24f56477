#pragma once
// The album grid page: albums two to a row, handed over by the parent screen (online) or read from the
// local library or the listening history (offline, by songPageDevice). A tap plays the album through
// the parent screen: an online album as one entry that the play-song flow expands, a local one as its
// stored songs. Pulling down asks the parent to reload.

#include <memory>
#include <vector>

#include "browse/RefreshingPage.h"
#include "service/model/SongEntity.h"
#include "shell/SongPageDevice.h"
#include "uikit/UICollectionView.h"

namespace lvt {

class TabAlbumViewController : public RefreshingPage,
                               public UIKit::UICollectionViewDataSource,
                               public UIKit::UICollectionViewDelegateFlowLayout {
  public:
    using SongList = std::vector<std::shared_ptr<SongEntity>>;

    TabAlbumViewController(const std::shared_ptr<BaseViewController>& parent,
                           std::shared_ptr<TabEntity> tabEntity, ListentType listentType);

    SongList albumEntityArray;
    bool isAlbumOffline = false;
    SongPageDevice songPageDevice = SongPageDevice::none;

    void viewDidLoad() override;
    // Registers the tile of the mode, refills the offline list and reloads.
    void setupCollection();

    using OnloadDataFinishProtocol::onloadDataFinish;

    void onloadDataFinish(const SongList& list) override;

    long numberOfItemsInSection(UIKit::UICollectionView& collection, long section) override;
    std::shared_ptr<UIKit::UICollectionViewCell> cellForItemAt(UIKit::UICollectionView& collection,
                                                               const UIKit::IndexPath& indexPath) override;
    std::optional<UIKit::CGSize> sizeForItemAt(UIKit::UICollectionView& collection,
                                               const UIKit::IndexPath& indexPath) override;
    void didSelectItemAt(UIKit::UICollectionView& collection, const UIKit::IndexPath& indexPath) override;
    // Asks for the next page at the end of the grid (the search results), then as every page does.
    void scrollViewDidEndDragging(UIKit::UIScrollView& scrollView, bool willDecelerate) override;

    void didPullToRefesh();

    static void registerInterfaceFile();

    // The grid and its tile size, for the page's tests.
    std::shared_ptr<UIKit::UICollectionView> albumGrid() const { return colletionViewAlbum.lock(); }
    const UIKit::CGSize& albumTileSize() const { return cgSizeAlbum; }

  protected:
    std::shared_ptr<UIKit::UIScrollView> pulledView() const override { return colletionViewAlbum.lock(); }

  private:
    std::weak_ptr<UIKit::UICollectionView> colletionViewAlbum;
    UIKit::CGSize cgSizeAlbum;
};

}  // namespace lvt
