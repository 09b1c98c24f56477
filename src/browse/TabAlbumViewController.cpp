/*
 * Fills one grid of albums from two kinds of source, chosen by isAlbumOffline. Online, the parent
 * hands a list to onloadDataFinish; offline, setupCollection reads the list from a local service
 * picked by songPageDevice. Both paths end in setupCollection, which registers the matching tile
 * and reloads, and the data source methods then read albumEntityArray. The mode fields have to be
 * set before the view loads, because the tile registered and the tile dequeued both depend on
 * them.
 */
#include "browse/TabAlbumViewController.h"

#include "browse/AlbumCollectionViewCell.h"
#include "browse/AlbumOfflineCollectionViewCell.h"
#include "database/OfflineSongService.h"
#include "database/SongHistoryService.h"
#include "shell/BaseViewController.h"
#include "shell/ConstantsSize.h"
#include "shell/InterfaceFiles.h"
#include "ui/ViewExtensions.h"
#include "uikit/UICollectionViewFlowLayout.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

namespace {

constexpr CGFloat kSideInset = 16;

}  // namespace

// The tile size is worked out once, here, and sizeForItemAt hands the same value to each tile.
TabAlbumViewController::TabAlbumViewController(const std::shared_ptr<BaseViewController>& parent,
                                               std::shared_ptr<TabEntity> tab, ListentType type)
    : RefreshingPage(parent, std::move(tab), type), cgSizeAlbum(ConstantsSize::halfWidthSquareItemSize()) {
    InterfaceFiles::registerMissing<TabAlbumViewController, AlbumCollectionViewCell,
                                    AlbumOfflineCollectionViewCell>();
}

void TabAlbumViewController::viewDidLoad() {
    RefreshingPage::viewDidLoad();
    setupCollection();
}

// Runs at view load and again for each list received. A list that arrives before the view is
// loaded is only kept in albumEntityArray; the call from viewDidLoad then shows it.
void TabAlbumViewController::setupCollection() {
    auto collection = isViewLoaded() ? colletionViewAlbum.lock() : nullptr;
    if (!collection)
        return;
    if (isAlbumOffline) {
        collection->registerNib(UINib("AlbumOfflineCollectionViewCell"),
                                AlbumOfflineCollectionViewCell::kReuseIdentifier);
        // For history and the library the stored list replaces whatever albumEntityArray held,
        // even a list just passed to onloadDataFinish. With like neither branch runs, so the list
        // set from outside stays.
        if (songPageDevice == SongPageDevice::history)
            albumEntityArray = SongHistoryService::shared()->albums();
        else if (songPageDevice != SongPageDevice::like)
            albumEntityArray = OfflineSongService::shared()->getAlbums();
    } else {
        collection->registerNib(UINib("AlbumCollectionViewCell"), AlbumCollectionViewCell::kReuseIdentifier);
    }
    // Set after the tile is registered and the list is filled, so the reload finds both ready.
    auto self = selfAs<TabAlbumViewController>();
    collection->setDelegate(self);
    collection->setDataSource(self);
    collection->reloadData();
}

void TabAlbumViewController::onloadDataFinish(const SongList& list) {
    albumEntityArray = list;
    setupCollection();
}

long TabAlbumViewController::numberOfItemsInSection(UICollectionView&, long) {
    return static_cast<long>(albumEntityArray.size());
}

std::shared_ptr<UICollectionViewCell> TabAlbumViewController::cellForItemAt(UICollectionView& collection,
                                                                            const IndexPath& indexPath) {
    // A missing item leaves the tile as it was dequeued. An entry that is present but null still
    // reaches configure, as a null album.
    const auto* item = itemAt(albumEntityArray, indexPath);
    const auto album = item ? *item : nullptr;
    if (isAlbumOffline) {
        auto cell =
            collection.dequeueReusableCell(AlbumOfflineCollectionViewCell::kReuseIdentifier, indexPath);
        if (auto tile = std::dynamic_pointer_cast<AlbumOfflineCollectionViewCell>(cell); tile && item)
            tile->configure(indexPath, album);
        return cell;
    }
    auto cell = collection.dequeueReusableCell(AlbumCollectionViewCell::kReuseIdentifier, indexPath);
    if (auto tile = std::dynamic_pointer_cast<AlbumCollectionViewCell>(cell); tile && item)
        tile->configure(parenViewController.lock(), album);
    return cell;
}

std::optional<CGSize> TabAlbumViewController::sizeForItemAt(UICollectionView&, const IndexPath&) {
    return cgSizeAlbum;
}

void TabAlbumViewController::didSelectItemAt(UICollectionView&, const IndexPath& indexPath) {
    auto parent = parenViewController.lock();
    const auto* item = itemAt(albumEntityArray, indexPath);
    if (!parent || !item)
        return;
    const auto album = *item;
    if (!album)
        return;
    // An online album is passed as a single entry with no song list, since this page holds only
    // the album itself.
    if (!isAlbumOffline) {
        parent->playSong(album, ListentType::clickItemSingle, std::nullopt, true, true);
        return;
    }
    SongList songs;
    if (songPageDevice == SongPageDevice::history)
        songs = SongHistoryService::shared()->songsOfAlbum(*album);
    else if (songPageDevice != SongPageDevice::like)
        songs = OfflineSongService::shared()->getSongsOfAlbum(*album);
    // Playing starts at the first stored song, with the whole album as the playlist; an album with
    // no stored songs ignores the tap.
    if (!songs.empty())
        parent->playSong(songs.front(), ListentType::clickItemHavePlaylist, songs, true, true);
}

void TabAlbumViewController::scrollViewDidEndDragging(UIScrollView& scrollView, bool willDecelerate) {
    loadMoreIfAtBottom(scrollView);
    RefreshingPage::scrollViewDidEndDragging(scrollView, willDecelerate);
}

void TabAlbumViewController::didPullToRefesh() {
    askParentToReload();
}

void TabAlbumViewController::registerInterfaceFile() {
    UINib::registerOwned<TabAlbumViewController>([](const std::shared_ptr<TabAlbumViewController>& page) {
        auto root = make<UIView>(CGRect{0, 0, 375, 667});
        root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        root->setBackgroundColor(UIColor::white());
        auto layout = std::make_shared<UICollectionViewFlowLayout>();
        layout->setMinimumInteritemSpacing(10);
        layout->setMinimumLineSpacing(16);
        // At the 375 point width, the two insets of 16 and one gap of 10 leave 333 points, or
        // 166.5 for each of two tiles.
        layout->setSectionInset({16, kSideInset, 16, kSideInset});
        auto collection = make<UICollectionView>(root->bounds(), layout);
        collection->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        collection->setBackgroundColor(UIColor::white());
        collection->setAlwaysBounceVertical(true);
        root->addSubview(collection);
        // The view can be built without an owner; only the link to the page is skipped then.
        if (page)
            page->colletionViewAlbum = collection;
        return root;
    });
}

}  // namespace lvt
