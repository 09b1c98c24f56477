/*
 * Shows new albums on a scrolling page, one horizontal row per region. The region index ties the
 * titles, album lists, tile sizes, collections and height constraints together, so these arrays
 * must stay in the same order. A reply enters through onloadDataFinish, and fillRow copies a
 * region's list, adjusts its height and reloads its collection. The collection callbacks then use
 * rowOf to get from a collection back to its region.
 */
#include "browse/TabAlbumNewViewController.h"

#include "browse/AlbumNewHorizonltalCollectionViewCell.h"
#include "browse/PageViews.h"
#include "browse/RowViews.h"
#include "foundation/Log.h"
#include "shell/BaseViewController.h"
#include "shell/ConstantsSize.h"
#include "shell/InterfaceFiles.h"
#include "shell/MainViewController.h"
#include "shell/PullToRefresh.h"
#include "ui/ViewExtensions.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

namespace {

using ListOf = std::optional<SongList> HomeEntityData::*;

// A row's title and the member of the reply's data that holds its albums, so one loop can serve
// every region.
struct Region {
    const char* title;
    ListOf list;
};

// The order here is the order of the rows on the page.
const std::array<Region, TabAlbumNewViewController::kRowCount> kRegions{{
    {"Album Việt Nam", &HomeEntityData::albumCatNewVN},
    {"Album US-UK", &HomeEntityData::albumCatNewUS},
    {"Album Hoa Ngữ", &HomeEntityData::albumCatNewCN},
    {"Album Hàn Quốc", &HomeEntityData::albumCatNewKR},
    {"Album Nhật Bản", &HomeEntityData::albumCatNewJP},
}};

}  // namespace

TabAlbumNewViewController::TabAlbumNewViewController(const std::shared_ptr<BaseViewController>& parent,
                                                     std::shared_ptr<TabEntity> tab)
    : RefreshingPage(parent, std::move(tab)) {
    // Sizes for empty lists give the page builder its row heights before any reply has arrived.
    cgSizeAlbumNew.fill(ConstantsSize::albumCellSize(std::vector<SongEntity>{}));
    InterfaceFiles::registerMissing<TabAlbumNewViewController, AlbumNewHorizonltalCollectionViewCell>();
}

void TabAlbumNewViewController::viewDidLayoutSubviews() {
    TabBaseViewController::viewDidLayoutSubviews();
    // The stack is null until the page builder has run.
    if (sections_)
        sections_->layout();
}

// Compares pointers, not contents: the reply must be the very object the main screen holds.
bool TabAlbumNewViewController::isAlbumPageReply(const std::shared_ptr<HomeEntity>& entity) const {
    auto main = std::dynamic_pointer_cast<MainViewController>(parenViewController.lock());
    return main && main->homeEntityAlbumAll == entity;
}

void TabAlbumNewViewController::onloadDataFinish(const std::shared_ptr<HomeEntity>& entity) {
    if (!entity || !entity->data)
        return;
    const bool albumPage = isAlbumPageReply(entity);
    // Once the album page's own reply has been shown, another reply refreshes only the rows it
    // carries: one with just albumCatNewVN leaves the other four alone. Before that, a list it
    // lacks empties its row.
    const bool onlyCarried = albumPageShown_ && !albumPage;
    // Stored before the loop, because fillRow reads the lists from this member.
    homeEntityAlbumAll = entity;
    albumPageShown_ = albumPageShown_ || albumPage;
    for (std::size_t region = 0; region < kRowCount; ++region)
        if (!onlyCarried || (*homeEntityAlbumAll->data).*kRegions[region].list)
            fillRow(region);
    // fillRow may have changed row heights, so the sections are placed again once, after all rows
    // are done.
    if (sections_)
        sections_->layout();
}

void TabAlbumNewViewController::fillRow(std::size_t region) {
    auto& row = albumNewEntityArray[region];
    row.clear();
    auto data = homeEntityAlbumAll ? homeEntityAlbumAll->data : nullptr;
    const auto* source = data ? &((*data).*kRegions[region].list) : nullptr;
    auto collection = collectionViewAlbumNew[region].lock();
    if (source && *source) {
        row = **source;
        // The tile size and the row's height change together so that the tiles fit. Without a list
        // both keep their last values, though the row is emptied.
        cgSizeAlbumNew[region] = ConstantsSize::albumCellSize(row);
        if (auto height = collectionViewAlbumNewHeightConstraints[region].lock())
            height->setConstant(cgSizeAlbumNew[region].height);
    }
    if (collection) {
        auto self = selfAs<TabAlbumNewViewController>();
        serveCells(*collection, "AlbumNewHorizonltalCollectionViewCell",
                   AlbumNewHorizonltalCollectionViewCell::kReuseIdentifier, self);
        // Reloading comes last, when the list and tile size that the callbacks read are in place.
        collection->reloadData();
    }
}

// Finds the region by the collection's address. A collection that is not one of the rows gives
// nullopt, which the callers turn into no items, a blank cell, a zero size or an ignored tap.
std::optional<std::size_t> TabAlbumNewViewController::rowOf(const UICollectionView& collection) const {
    for (std::size_t region = 0; region < kRowCount; ++region)
        if (collectionViewAlbumNew[region].lock().get() == &collection)
            return region;
    return std::nullopt;
}

long TabAlbumNewViewController::numberOfItemsInSection(UICollectionView& collection, long) {
    const auto row = rowOf(collection);
    return row ? static_cast<long>(albumNewEntityArray[*row].size()) : 0;
}

std::shared_ptr<UICollectionViewCell> TabAlbumNewViewController::cellForItemAt(UICollectionView& collection,
                                                                               const IndexPath& indexPath) {
    const auto row = rowOf(collection);
    if (!row)
        return make<UICollectionViewCell>();
    auto cell =
        collection.dequeueReusableCell(AlbumNewHorizonltalCollectionViewCell::kReuseIdentifier, indexPath);
    const auto& albums = albumNewEntityArray[*row];
    auto tile = std::dynamic_pointer_cast<AlbumNewHorizonltalCollectionViewCell>(cell);
    // Without an album to show, the dequeued cell is still returned, since the collection needs a
    // cell for the position.
    if (const auto* album = itemAt(albums, indexPath); tile && album && *album)
        tile->show(**album, SongCellOutlets::Binding::album);
    return cell;
}

std::optional<CGSize> TabAlbumNewViewController::sizeForItemAt(UICollectionView& collection,
                                                               const IndexPath&) {
    const auto row = rowOf(collection);
    return row ? cgSizeAlbumNew[*row] : CGSize{0, 0};
}

void TabAlbumNewViewController::didSelectItemAt(UICollectionView& collection, const IndexPath& indexPath) {
    const auto row = rowOf(collection);
    auto parent = parenViewController.lock();
    const auto* album = row ? itemAt(albumNewEntityArray[*row], indexPath) : nullptr;
    if (!parent || !album)
        return;
    if (*album)
        parent->playSong(*album, ListentType::clickItemSingle, std::nullopt, true, true);
}

void TabAlbumNewViewController::scrollViewDidEndDecelerating(UIScrollView& scroll) {
    // The check only decides whether to log; the base class handles the scroll either way.
    if (PullToRefresh::reloads(scroll))
        Foundation::Log::info("browse", "function của base");
    RefreshingPage::scrollViewDidEndDecelerating(scroll);
}

void TabAlbumNewViewController::registerInterfaceFile() {
    PageViews::registerScrollPage<TabAlbumNewViewController>(
        [](const std::shared_ptr<TabAlbumNewViewController>& page,
           const std::shared_ptr<UIScrollView>& scroll) {
            page->sections_ = std::make_unique<SectionStack>(scroll);
            for (std::size_t region = 0; region < kRowCount; ++region) {
                // Each section goes below the last one, so a title must be added just before its
                // row.
                page->sections_->addTitle(kRegions[region].title, false);
                auto row = SectionStack::collection(UICollectionViewScrollDirection::horizontal, 12);
                // The constraint is kept so that fillRow can change the row's height when albums
                // arrive.
                page->collectionViewAlbumNewHeightConstraints[region] =
                    page->sections_->add(row, page->cgSizeAlbumNew[region].height);
                page->collectionViewAlbumNew[region] = row;
            }
        });
}

}  // namespace lvt
