#pragma once
// The new-albums page, third page of the main pager: five rows of new albums, one per region
// (Vietnamese, US-UK, Chinese, Korean, Japanese), one under the other. The main pager hands it the
// home reply and the album-page reply, in either order; it sends no request. Until the album-page reply
// has been shown every reply fills all five rows (a row whose list the reply lacks is emptied); after it,
// a home reply refreshes only the rows whose lists it carries, so the album page's rows stay. A tap on
// an album plays it through the parent screen. Pulling the page down asks the main pager to reload.

#include <array>
#include <memory>
#include <vector>

#include "browse/RefreshingPage.h"
#include "browse/SectionStack.h"
#include "service/model/HomeEntity.h"
#include "shell/TabAlbumNewViewControllerBase.h"
#include "uikit/NSLayoutConstraint.h"
#include "uikit/UICollectionView.h"

namespace lvt {

class TabAlbumNewViewController : public RefreshingPage,
                                  public TabAlbumNewViewControllerBase,
                                  public UIKit::UICollectionViewDataSource,
                                  public UIKit::UICollectionViewDelegateFlowLayout {
  public:
    using SongList = std::vector<std::shared_ptr<SongEntity>>;
    static constexpr std::size_t kRowCount = 5;

    TabAlbumNewViewController(const std::shared_ptr<BaseViewController>& parent,
                              std::shared_ptr<TabEntity> tabEntity);

    std::weak_ptr<UIKit::UIScrollView> scrollView;

    void viewDidLayoutSubviews() override;

    // Refills row `region` (0 to 4) from the last reply: emptied, then its region's list when the reply
    // has one.
    void fillRow(std::size_t region);

    using OnloadDataFinishProtocol::onloadDataFinish;

    void onloadDataFinish(const std::shared_ptr<HomeEntity>& entity) override;

    long numberOfItemsInSection(UIKit::UICollectionView& collection, long section) override;
    std::shared_ptr<UIKit::UICollectionViewCell> cellForItemAt(UIKit::UICollectionView& collection,
                                                               const UIKit::IndexPath& indexPath) override;
    std::optional<UIKit::CGSize> sizeForItemAt(UIKit::UICollectionView& collection,
                                               const UIKit::IndexPath& indexPath) override;
    void didSelectItemAt(UIKit::UICollectionView& collection, const UIKit::IndexPath& indexPath) override;

    void scrollViewDidEndDecelerating(UIKit::UIScrollView& scrollView) override;

    // The rows' views and lists, for the page's tests.
    std::shared_ptr<UIKit::UICollectionView> albumRow(std::size_t region) const {
        return collectionViewAlbumNew[region].lock();
    }
    std::shared_ptr<UIKit::NSLayoutConstraint> albumRowHeight(std::size_t region) const {
        return collectionViewAlbumNewHeightConstraints[region].lock();
    }
    const std::array<SongList, kRowCount>& albumsNew() const { return albumNewEntityArray; }
    const std::array<UIKit::CGSize, kRowCount>& albumTileSizes() const { return cgSizeAlbumNew; }

    static void registerInterfaceFile();

  protected:
    std::shared_ptr<UIKit::UIScrollView> pulledView() const override { return scrollView.lock(); }

  private:
    std::shared_ptr<HomeEntity> homeEntityAlbumAll;

    // The row of `collection`, or none for another collection.
    std::optional<std::size_t> rowOf(const UIKit::UICollectionView& collection) const;
    // Whether `entity` is the main pager's album-page reply.
    bool isAlbumPageReply(const std::shared_ptr<HomeEntity>& entity) const;

    std::unique_ptr<SectionStack> sections_;
    bool albumPageShown_ = false;

    // Rows 1 to 5 at 0 to 4: their collections, height constraints, albums and tile sizes.
    std::array<std::weak_ptr<UIKit::UICollectionView>, kRowCount> collectionViewAlbumNew;
    std::array<std::weak_ptr<UIKit::NSLayoutConstraint>, kRowCount> collectionViewAlbumNewHeightConstraints;
    std::array<SongList, kRowCount> albumNewEntityArray;
    std::array<UIKit::CGSize, kRowCount> cgSizeAlbumNew;
};

}  // namespace lvt
