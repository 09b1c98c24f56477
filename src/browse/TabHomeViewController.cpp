/*
 * Builds the home page as a vertical stack of sections and fills them from one home reply; topics
 * arrive separately through setTopics. The interface builder creates the views and their height
 * constraints, the fill methods copy lists out of homeEntity and reload, and the data source
 * methods find the right list by comparing the collection they are given with the page's own.
 * After a height changes, layoutSections must run so that the sections below move. Taps lead to
 * the parent's player, the video player, a chart or topic screen, or another page of the main
 * pager.
 */
#include "browse/TabHomeViewController.h"

#include <algorithm>

#include "browse/AlbumNewHorizonltalCollectionViewCell.h"
#include "browse/BXHCollectionViewCell.h"
#include "browse/HomeScreens.h"
#include "browse/HomeTileSizes.h"
#include "browse/PageViews.h"
#include "browse/RowViews.h"
#include "browse/SliderCollectionViewCell.h"
#include "browse/SongTypeOneTableViewCell.h"
#include "browse/TopicHorizontalCollectionViewCell.h"
#include "browse/VideoGridCollectionViewCell.h"
#include "foundation/Log.h"
#include "players/PlayerVideoViewController.h"
#include "service/ConstantsJson.h"
#include "shell/AppDelegate.h"
#include "shell/BaseViewController.h"
#include "shell/ConstantsSize.h"
#include "shell/InterfaceFiles.h"
#include "shell/ParentTabViewController.h"
#include "shell/PullToRefresh.h"
#include "shell/SwipeNavigationController.h"
#include "shell/UIColorExtension.h"
#include "ui/HorizontalLinearFlowLayout.h"
#include "ui/ViewExtensions.h"
#include "uikit/UICollectionViewFlowLayout.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

namespace {

constexpr CGFloat kSliderSpacing = 10;
constexpr CGFloat kGridSpacing = 10;
// Upper limit of the new songs shown; fillSongNew stops adding once it is reached.
constexpr int kSongNewLimit = 6;

struct ChartTile {
    const char* name;
    const char* value;
    const char* banner;
    const char* catId;
};

// The order matters: fillCharts joins entry i with banner URL i and stores i in the tile's entity,
// so moving a row here needs the same move in the banner URLs.
constexpr std::array<ChartTile, 4> kCharts{{
    {"VIỆT NAM", "vietnam", "BXH_Vietnam_245x140.png", "3"},
    {"US-UK", "usuk", "BXH_Usuk_245x140.png", "4"},
    {"K-POP", "kpop", "BXH_Korea_245x140.png", "6"},
    {"J-POP", "jpop", "BXH_Japan_245x140.png", "7"},
}};

// The chart a tile opens: "vietnam" 3, "usuk" 4, "kpop" 6, "jpop" 7.
std::string chartIdOf(const std::string& value) {
    // A value that matches no entry falls through to an empty id.
    for (const auto& chart : kCharts)
        if (value == chart.value)
            return chart.catId;
    return "";
}

// Room for three rows of tiles plus 55 points: tiles 150 high give 3 * 150 + 55 = 505.
CGFloat videoGridHeight(CGFloat tileHeight) {
    return 3 * tileHeight + 50 + 5;
}

// The four charts stand two to a row, so the grid needs two tile heights and one gap: tiles 100
// high give 210.
CGFloat chartGridHeight(CGFloat tileHeight) {
    return 2 * tileHeight + kGridSpacing;
}

// Compares addresses, not contents. A view that is gone locks to null and so matches no
// collection.
bool contains(const std::shared_ptr<UICollectionView>& view, const UICollectionView& collection) {
    return view.get() == &collection;
}

}  // namespace

// Both album sizes start from the size for an empty list, which gives the interface builder a row
// height before a reply comes. cgSizeAlbumNew2 copies cgSizeAlbumNew1, and members are initialised
// in declaration order, so cgSizeAlbumNew1 must stay declared first.
TabHomeViewController::TabHomeViewController(const std::shared_ptr<BaseViewController>& parent,
                                             std::shared_ptr<TabEntity> tab)
    : RefreshingPage(parent, std::move(tab)),
      cgSizeAlbumNew1(ConstantsSize::albumCellSize(std::vector<SongEntity>{})),
      cgSizeAlbumNew2(cgSizeAlbumNew1) {
    InterfaceFiles::registerMissing<TabHomeViewController, SliderCollectionViewCell, BXHCollectionViewCell,
                                    TopicHorizontalCollectionViewCell, VideoGridCollectionViewCell,
                                    AlbumNewHorizonltalCollectionViewCell, SongTypeOneTableViewCell>();
}

void TabHomeViewController::viewDidLayoutSubviews() {
    TabBaseViewController::viewDidLayoutSubviews();
    layoutSections();
}

// The stack is made by the interface builder, so a call before the view is built has nothing to
// place and returns.
void TabHomeViewController::layoutSections() {
    if (sections_)
        sections_->layout();
}

void TabHomeViewController::tapHandler(UIGestureRecognizer& gesture) {
    followPan(gesture, true, "home page pan");
}

// --- Data ---------------------------------------------------------------------------------------------

void TabHomeViewController::onloadDataFinish(const std::shared_ptr<HomeEntity>& entity) {
    // A null reply leaves the page showing what it had.
    if (!entity)
        return;
    // Stored before the fills, because each of them reads homeEntity rather than taking the reply
    // as an argument.
    homeEntity = entity;
    fillSlider();
    fillSongNew();
    fillCharts();
    fillAlbumNew();
    fillVideoHot();
    // Needed although some fills lay out themselves: fillSongNew changes its table's height and
    // leaves the moving of the later sections to this call.
    layoutSections();
}

// Shows the albumCatNewVN list, the same one the first album row takes. A reply without it leaves
// the slider as it was.
void TabHomeViewController::fillSlider() {
    auto data = homeEntity ? homeEntity->data : nullptr;
    auto slider = sliderCollectionView.lock();
    if (!data || !data->albumCatNewVN || !slider)
        return;
    sliderArray = *data->albumCatNewVN;
    auto self = selfAs<TabHomeViewController>();
    serveCells(*slider, "SliderCollectionViewCell", SliderCollectionViewCell::kReuseIdentifier, self);
    const CGFloat side = HomeTileSizes::sliderSide();
    // A new layout is made at each fill and kept, because moveSlider and
    // scrollViewDidEndDecelerating read its item size and spacing to turn pages into offsets and
    // back. Until the first fill it is null and both skip their work.
    sliderCollectionViewLayout = std::make_shared<HorizontalLinearFlowLayout>();
    sliderCollectionViewLayout->setScrollDirection(UICollectionViewScrollDirection::horizontal);
    sliderCollectionViewLayout->setMinimumLineSpacing(kSliderSpacing);
    sliderCollectionViewLayout->setItemSize({side, side});
    slider->setDecelerationRate(UIScrollViewDecelerationRateFast);
    slider->setCollectionViewLayout(sliderCollectionViewLayout);
    // The height follows the square tile's side, and the layout call below then moves the later
    // sections to match.
    if (auto height = sliderCollectionHeightConstraints.lock())
        height->setConstant(side);
    layoutSections();
    slider->reloadData();
    slider->layoutIfNeeded();
    // One dot per slide, so the dots and the page numbers used by moveSlider run over the same
    // range.
    if (auto control = pageControl.lock())
        control->setNumberOfPages(static_cast<long>(sliderArray.size()));
}

// Scrolls to a slide and marks its dot; the page number is used as given, without a range check.
void TabHomeViewController::moveSlider(long page) {
    auto slider = sliderCollectionView.lock();
    if (!slider || !sliderCollectionViewLayout)
        return;
    const CGFloat step =
        sliderCollectionViewLayout->itemSize().width + sliderCollectionViewLayout->minimumLineSpacing();
    // One step is a tile plus the gap after it, less the left inset. With tiles of 300, a gap of
    // 10 and an inset of 20, page 2 scrolls to 310 * 2 - 20 = 600.
    slider->setContentOffset({step * static_cast<CGFloat>(page) - slider->contentInset().left, 0}, true);
    if (auto control = pageControl.lock())
        control->setCurrentPage(page);
}

// Rebuilds the song list from the reply; without a musicNewHome list the earlier songs stay.
void TabHomeViewController::fillSongNew() {
    auto data = homeEntity ? homeEntity->data : nullptr;
    auto table = tableViewSongNew.lock();
    if (!data || !data->musicNewHome || !table)
        return;
    songNewEntityArray.clear();
    // Takes songs in the reply's order, passing over null entries and those with catId "1".
    // Skipped songs do not count towards the limit, so with 8 songs of which 1 is skipped, the
    // first 6 of the other 7 are shown.
    for (const auto& song : *data->musicNewHome)
        if (song && song->catId != "1" && songNewEntityArray.size() < kSongNewLimit)
            songNewEntityArray.push_back(song);
    auto self = selfAs<TabHomeViewController>();
    table->separatorColor = UIColor::clear();
    serveCells(*table, "SongTypeOneTableViewCell", "SongTypeOneTableViewCell", self);
    // The table does not scroll by itself, so its height must hold all its rows; an empty list
    // shrinks it to 0. The interface builder sets songNewHeight_ together with the table, so the
    // table found above means the constraint exists too.
    songNewHeight_->setConstant(table->rowHeight() * static_cast<CGFloat>(songNewEntityArray.size()));
    table->reloadData();
}

// The charts are fixed and need nothing from the reply; the list is cleared first so that a second
// reply does not double the tiles.
void TabHomeViewController::fillCharts() {
    const auto banners = ConstantsJson::chartBannerUrls();
    bxhEntityArray.clear();
    for (std::size_t i = 0; i < kCharts.size(); ++i) {
        bxhEntityArray.push_back(std::make_shared<BXHEntity>(
            kCharts[i].name, kCharts[i].value, kCharts[i].banner, banners[i], static_cast<int>(i)));
    }
    if (auto grid = collectionViewBXH.lock()) {
        auto self = selfAs<TabHomeViewController>();
        serveCells(*grid, "BXHCollectionViewCell", BXHCollectionViewCell::kReuseIdentifier, self);
        grid->reloadData();
    }
}

// Both lists must be present. If either is missing, both rows keep their earlier albums and sizes.
void TabHomeViewController::fillAlbumNew() {
    auto data = homeEntity ? homeEntity->data : nullptr;
    if (!data || !data->albumCatNewVN || !data->albumCatNewUS)
        return;
    albumNew1EntityArray = *data->albumCatNewVN;
    albumNew2EntityArray = *data->albumCatNewUS;
    // The sizes are set before the rows reload, because sizeForItemAt returns these stored values
    // and the height constraints below take their heights.
    cgSizeAlbumNew1 = ConstantsSize::albumCellSize(albumNew1EntityArray);
    cgSizeAlbumNew2 = ConstantsSize::albumCellSize(albumNew2EntityArray);
    auto self = selfAs<TabHomeViewController>();
    // Pairs each row with its constraint, in the same order as heights, so one loop serves both. A
    // row whose view is gone is skipped without stopping the other.
    const std::array<std::pair<std::weak_ptr<UICollectionView>, std::weak_ptr<NSLayoutConstraint>>, 2> rows{{
        {collectionViewAlbumNew1, collectionViewAlbumNew1HeightConstraints},
        {collectionViewAlbumNew2, collectionViewAlbumNew2HeightConstraints},
    }};
    const std::array<CGFloat, 2> heights{cgSizeAlbumNew1.height, cgSizeAlbumNew2.height};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto row = rows[i].first.lock();
        if (!row)
            continue;
        serveCells(*row, "AlbumNewHorizonltalCollectionViewCell",
                   AlbumNewHorizonltalCollectionViewCell::kReuseIdentifier, self);
        if (auto height = rows[i].second.lock())
            height->setConstant(heights[i]);
        row->reloadData();
    }
    layoutSections();
}

// The list is cleared before the reply is examined, so a reply without videos empties the grid,
// while the slider, songs and albums keep what they had.
void TabHomeViewController::fillVideoHot() {
    videoHotEntityArray.clear();
    auto data = homeEntity ? homeEntity->data : nullptr;
    if (data && data->videoNewHome)
        videoHotEntityArray = *data->videoNewHome;
    if (auto grid = collectionViewVideoHot.lock()) {
        auto self = selfAs<TabHomeViewController>();
        serveCells(*grid, "VideoGridCollectionViewCell", VideoGridCollectionViewCell::kReuseIdentifier, self);
        grid->reloadData();
    }
}

// The topics may come before the page has been shown. The view is loaded first because the topic
// row exists only after the interface builder has run; without that the lock below would find
// nothing.
void TabHomeViewController::setTopics(const std::vector<std::shared_ptr<TopicEntity>>& topics) {
    loadViewIfNeeded();
    topicEntityArray = topics;
    auto row = collectionViewTopic.lock();
    if (!row)
        return;
    auto self = selfAs<TabHomeViewController>();
    serveCells(*row, "TopicHorizontalCollectionViewCell", TopicHorizontalCollectionViewCell::kReuseIdentifier,
               self);
    if (auto height = topicCollectionHeightConstraints.lock())
        height->setConstant(HomeTileSizes::topicTile().height);
    layoutSections();
    row->reloadData();
}

// --- Collections ----------------------------------------------------------------------------------------

long TabHomeViewController::numberOfItemsInSection(UICollectionView& collection, long) {
    // Stays 0 for a collection that is none of the page's own.
    std::size_t count = 0;
    if (contains(sliderCollectionView.lock(), collection))
        count = sliderArray.size();
    else if (contains(collectionViewBXH.lock(), collection))
        count = bxhEntityArray.size();
    else if (contains(collectionViewAlbumNew1.lock(), collection))
        count = albumNew1EntityArray.size();
    else if (contains(collectionViewAlbumNew2.lock(), collection))
        count = albumNew2EntityArray.size();
    else if (contains(collectionViewTopic.lock(), collection))
        count = topicEntityArray.size();
    else if (contains(collectionViewVideoHot.lock(), collection))
        count = videoHotEntityArray.size();
    return static_cast<long>(count);
}

// Gives null outside the list. The negative test comes before the cast, since a negative index
// cast to size_t would turn into a huge number.
std::shared_ptr<SongEntity> TabHomeViewController::entryAt(const SongList& list, long index) {
    return index >= 0 && static_cast<std::size_t>(index) < list.size() ? list[static_cast<std::size_t>(index)]
                                                                       : nullptr;
}

std::shared_ptr<UICollectionViewCell> TabHomeViewController::cellForItemAt(UICollectionView& collection,
                                                                           const IndexPath& indexPath) {
    const long index = indexPath.row;
    if (contains(sliderCollectionView.lock(), collection)) {
        auto cell = collection.dequeueReusableCell(SliderCollectionViewCell::kReuseIdentifier, indexPath);
        // The slide is configured even when entryAt gives null, unlike the album tiles below,
        // which are left alone without an album.
        if (auto tile = std::dynamic_pointer_cast<SliderCollectionViewCell>(cell))
            tile->configure(entryAt(sliderArray, index));
        return cell;
    }
    if (contains(collectionViewBXH.lock(), collection)) {
        auto cell = collection.dequeueReusableCell(BXHCollectionViewCell::kReuseIdentifier, indexPath);
        auto tile = std::dynamic_pointer_cast<BXHCollectionViewCell>(cell);
        // The range is tested here because the entity is dereferenced, so an index outside the
        // list would read past the end.
        if (tile && index >= 0 && static_cast<std::size_t>(index) < bxhEntityArray.size())
            tile->configure(*bxhEntityArray[static_cast<std::size_t>(index)]);
        return cell;
    }
    // Both album rows use the same tile class, so one branch serves them and this flag chooses the
    // list.
    const bool albumRow1 = contains(collectionViewAlbumNew1.lock(), collection);
    if (albumRow1 || contains(collectionViewAlbumNew2.lock(), collection)) {
        auto cell = collection.dequeueReusableCell(AlbumNewHorizonltalCollectionViewCell::kReuseIdentifier,
                                                   indexPath);
        auto tile = std::dynamic_pointer_cast<AlbumNewHorizonltalCollectionViewCell>(cell);
        auto album = entryAt(albumRow1 ? albumNew1EntityArray : albumNew2EntityArray, index);
        if (tile && album)
            tile->show(*album, SongCellOutlets::Binding::album);
        return cell;
    }
    if (contains(collectionViewTopic.lock(), collection)) {
        auto cell =
            collection.dequeueReusableCell(TopicHorizontalCollectionViewCell::kReuseIdentifier, indexPath);
        auto tile = std::dynamic_pointer_cast<TopicHorizontalCollectionViewCell>(cell);
        if (tile && index >= 0 && static_cast<std::size_t>(index) < topicEntityArray.size())
            tile->configure(topicEntityArray[static_cast<std::size_t>(index)]);
        return cell;
    }
    if (contains(collectionViewVideoHot.lock(), collection)) {
        auto cell = collection.dequeueReusableCell(VideoGridCollectionViewCell::kReuseIdentifier, indexPath);
        if (auto tile = std::dynamic_pointer_cast<VideoGridCollectionViewCell>(cell))
            tile->configure(entryAt(videoHotEntityArray, index));
        return cell;
    }
    // A collection that is not one of the page's still gets a cell, a plain one without content.
    return make<UICollectionViewCell>();
}

// Album sizes come from the last fillAlbumNew, or from the constructor before it; the others are
// computed at each call. The chart and video sizes are the same ones the builder uses for the
// grids' starting heights.
std::optional<CGSize> TabHomeViewController::sizeForItemAt(UICollectionView& collection, const IndexPath&) {
    if (contains(collectionViewBXH.lock(), collection))
        return ConstantsSize::halfWidthRatioItemSize();
    if (contains(sliderCollectionView.lock(), collection)) {
        const CGFloat side = HomeTileSizes::sliderSide();
        return CGSize{side, side};
    }
    if (contains(collectionViewVideoHot.lock(), collection))
        return ConstantsSize::halfWidthTitledItemSize();
    if (contains(collectionViewAlbumNew1.lock(), collection))
        return cgSizeAlbumNew1;
    if (contains(collectionViewAlbumNew2.lock(), collection))
        return cgSizeAlbumNew2;
    if (contains(collectionViewTopic.lock(), collection))
        return HomeTileSizes::topicTile();
    return CGSize{0, 0};
}

// Corrects the heights of the two vertical grids from a tile's real height as it comes on screen.
// For the other collections height stays null and nothing changes.
void TabHomeViewController::willDisplayCell(UICollectionView& collection,
                                            const std::shared_ptr<UICollectionViewCell>& cell,
                                            const IndexPath&) {
    if (!cell)
        return;
    std::shared_ptr<NSLayoutConstraint> height;
    CGFloat value = 0;
    if (contains(collectionViewBXH.lock(), collection)) {
        height = collectionViewBXHHeightConstraints.lock();
        value = chartGridHeight(cell->frame().size.height);
    } else if (contains(collectionViewVideoHot.lock(), collection)) {
        height = collectionViewVideoHotHeightConstraints.lock();
        value = videoGridHeight(cell->frame().size.height);
    }
    // The comparison limits layout to real changes. Without it each tile shown would lay out the
    // whole page again, which could bring up further tiles and repeat the work.
    if (height && height->constant() != value) {
        height->setConstant(value);
        layoutSections();
    }
}

// Each branch looks the index up in the list that filled that collection, and an index outside the
// list does nothing.
void TabHomeViewController::didSelectItemAt(UICollectionView& collection, const IndexPath& indexPath) {
    const long index = indexPath.row;
    if (contains(sliderCollectionView.lock(), collection)) {
        play(entryAt(sliderArray, index));
    } else if (contains(collectionViewAlbumNew1.lock(), collection)) {
        play(entryAt(albumNew1EntityArray, index));
    } else if (contains(collectionViewAlbumNew2.lock(), collection)) {
        play(entryAt(albumNew2EntityArray, index));
    } else if (contains(collectionViewVideoHot.lock(), collection)) {
        openVideo(index);
    } else if (contains(collectionViewBXH.lock(), collection)) {
        // The tile's value is turned into a chart id through kCharts, so tapping the "kpop" tile
        // opens chart 6.
        if (index >= 0 && static_cast<std::size_t>(index) < bxhEntityArray.size())
            HomeScreens::openCharts(chartIdOf(bxhEntityArray[static_cast<std::size_t>(index)]->bxhValue));
    } else if (contains(collectionViewTopic.lock(), collection)) {
        if (index >= 0 && static_cast<std::size_t>(index) < topicEntityArray.size())
            HomeScreens::openTopic(topicEntityArray[static_cast<std::size_t>(index)]->keyUrl);
    }
}

// Slides, albums and new songs all play through here as one entry without a playlist. A missing
// parent or a null entry ends the tap quietly.
void TabHomeViewController::play(const std::shared_ptr<SongEntity>& song) {
    auto parent = parenViewController.lock();
    if (parent && song)
        parent->playSong(song, ListentType::clickItemSingle, std::nullopt, true, true);
}

// Opens the video on the app's root controller rather than through the parent screen, so without a
// root controller the tap does nothing.
void TabHomeViewController::openVideo(long index) {
    auto video = entryAt(videoHotEntityArray, index);
    auto app = AppDelegate::shared();
    if (!video || !app || !app->rootViewController)
        return;
    auto data = homeEntity ? homeEntity->data : nullptr;
    // The player receives the reply's whole video list beside the chosen one. If the current reply
    // has no such list, it gets an empty optional instead of an empty list.
    std::optional<SongList> trackList;
    if (data && data->videoNewHome)
        trackList = *data->videoNewHome;
    app->rootViewController->pushViewController(
        make<PlayerVideoViewController>(video, ListentType::clickItemVideoHavePlaylist, trackList), true);
}

// --- The new songs ---------------------------------------------------------------------------------------

long TabHomeViewController::numberOfRowsInSection(UITableView&, long) {
    return static_cast<long>(songNewEntityArray.size());
}

std::shared_ptr<UITableViewCell> TabHomeViewController::cellForRowAt(UITableView& table,
                                                                     const IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell("SongTypeOneTableViewCell", indexPath);
    if (auto row = std::dynamic_pointer_cast<SongTypeOneTableViewCell>(cell))
        row->configure(parenViewController.lock(), entryAt(songNewEntityArray, indexPath.row), 1);
    return cell;
}

void TabHomeViewController::didSelectRowAt(UITableView&, const IndexPath& indexPath) {
    play(entryAt(songNewEntityArray, indexPath.row));
}

// --- Moves and the "more" buttons ------------------------------------------------------------------------

void TabHomeViewController::openPagerPage(int page) {
    // The pager is held weakly; once it is gone, the "more" buttons still send their event but
    // move nowhere.
    if (auto pager = parentTabViewController.lock())
        pager->moveToViewController(page, true);
}

void TabHomeViewController::sendMoreEvent(const std::string& action) {
    sendEvent(kEventCategory, action);
}

// A touch on the dots has already changed the control's page, so the slider only has to follow it.
void TabHomeViewController::pageControlValueChange(UIPageControl& sender) {
    moveSlider(sender.currentPage());
}

void TabHomeViewController::btnMoreSongNewTouchUpInside(UIButton&) {
    openPagerPage(3);
    sendMoreEvent("Hành động xem thêm ở bài hát mới nhất");
}

void TabHomeViewController::btnAlbumNew(UIButton&) {
    // Pages count from 0, so 2 is the third page of the main pager, the new albums.
    openPagerPage(2);
    sendMoreEvent("Hành động xem thêm ở Album mới");
}

void TabHomeViewController::btnTopicMoreTouchUpInside(UIButton&) {
    openPagerPage(1);
    sendMoreEvent("Hành động xem thêm ở Chủ đề");
}

void TabHomeViewController::btnBXHTouchUpInside(UIButton&) {
    // The id is passed directly and is not among those in kCharts (3, 4, 6, 7), so this button
    // does not go through chartIdOf.
    HomeScreens::openCharts("5");
    sendMoreEvent("Hành động xem thêm ở BXH");
}

void TabHomeViewController::btnVideoHotMoreTouchUpInside(UIButton&) {
    HomeScreens::openVideoClips();
    sendMoreEvent("Hành động xem thêm ở Video hot");
}

// --- Scrolling -----------------------------------------------------------------------------------------

void TabHomeViewController::scrollViewDidEndDecelerating(UIScrollView& scroll) {
    // Works from the slider's own offset whichever scroll view came to rest, so the end of a
    // vertical scroll just sets the same dot again.
    auto slider = sliderCollectionView.lock();
    auto control = pageControl.lock();
    if (slider && control && sliderCollectionViewLayout) {
        const CGFloat step =
            sliderCollectionViewLayout->itemSize().width + sliderCollectionViewLayout->minimumLineSpacing();
        // Guards the division below against a layout with neither width nor spacing.
        if (step > 0) {
            // The reverse of moveSlider: offset 600 with inset 20 and step 310 gives 620 / 310 =
            // 2. The cast drops the fraction, so a slider resting at 580 counts as page 1 (600 /
            // 310 is about 1.9).
            control->setCurrentPage(
                static_cast<long>((slider->contentOffset().x + slider->contentInset().left) / step));
        }
    }
    // This test decides only the log line; the scroll goes on to RefreshingPage either way.
    if (PullToRefresh::reloads(scroll))
        Foundation::Log::info("browse", "function của base");
    RefreshingPage::scrollViewDidEndDecelerating(scroll);
}

// --- The interface file -----------------------------------------------------------------------------------

void TabHomeViewController::registerInterfaceFile() {
    // The order of the add calls is the order of the sections from top to bottom. The page keeps
    // the collections and their constraints weakly, so they last only as long as the view tree
    // does, and the fill methods lock them before use.
    PageViews::registerScrollPage<TabHomeViewController>(
        [](const std::shared_ptr<TabHomeViewController>& page, const std::shared_ptr<UIScrollView>& scroll) {
            page->sections_ = std::make_unique<SectionStack>(scroll);
            auto& stack = *page->sections_;
            // Adds a section title whose button calls the given method on the page. It captures by
            // reference, which holds because it is used only within this builder.
            auto header = [&](const std::string& title, void (TabHomeViewController::*action)(UIButton&)) {
                stack.addTitle(title, true)->addTarget(page, action, UIControlEventTouchUpInside);
            };

            const CGFloat side = HomeTileSizes::sliderSide();
            auto slider =
                SectionStack::collection(UICollectionViewScrollDirection::horizontal, kSliderSpacing);
            page->sliderCollectionHeightConstraints = stack.add(slider, side, 12);
            page->sliderCollectionView = slider;
            auto control = make<UIPageControl>(CGRect{0, 0, 375, 24});
            control->pageIndicatorTintColor = UIColorExtension::fromHex("#B7B5B4");
            control->currentPageIndicatorTintColor = UIColorExtension::fromHex("#FF2D55");
            control->addTarget(page, &TabHomeViewController::pageControlValueChange,
                               UIControlEventValueChanged);
            stack.add(control, 24, 4);
            page->pageControl = control;

            header("Bài hát mới", &TabHomeViewController::btnMoreSongNewTouchUpInside);
            auto table = make<UITableView>(CGRect{0, 0, 375, 0});
            // The page's scroll view does the scrolling, so the table is stretched to its content
            // instead. It starts at height 0 and grows in fillSongNew.
            table->setScrollEnabled(false);
            // fillSongNew multiplies this height by the number of songs, so it has to be set
            // before the first reply is shown.
            table->setRowHeight(RowViews::songRowHeight);
            page->songNewHeight_ = stack.add(table, 0, 0);
            page->tableViewSongNew = table;

            header("Bảng xếp hạng", &TabHomeViewController::btnBXHTouchUpInside);
            auto charts = SectionStack::collection(UICollectionViewScrollDirection::vertical, kGridSpacing);
            // A starting height from the computed tile size; willDisplayCell replaces it if the
            // tiles on screen turn out to have another height.
            page->collectionViewBXHHeightConstraints =
                stack.add(charts, chartGridHeight(ConstantsSize::halfWidthRatioItemSize().height), 0);
            page->collectionViewBXH = charts;

            header("Album mới", &TabHomeViewController::btnAlbumNew);
            auto albums1 = SectionStack::collection(UICollectionViewScrollDirection::horizontal, 12);
            // Uses the size for an empty list from the constructor until fillAlbumNew sets the
            // height for the albums received.
            page->collectionViewAlbumNew1HeightConstraints =
                stack.add(albums1, page->cgSizeAlbumNew1.height, 0);
            page->collectionViewAlbumNew1 = albums1;
            auto albums2 = SectionStack::collection(UICollectionViewScrollDirection::horizontal, 12);
            page->collectionViewAlbumNew2HeightConstraints =
                stack.add(albums2, page->cgSizeAlbumNew2.height, 16);
            page->collectionViewAlbumNew2 = albums2;

            header("Chủ đề", &TabHomeViewController::btnTopicMoreTouchUpInside);
            auto topics = SectionStack::collection(UICollectionViewScrollDirection::horizontal, 12);
            // setTopics later sets this same height again, so the row takes its space even before
            // topics arrive.
            page->topicCollectionHeightConstraints = stack.add(topics, HomeTileSizes::topicTile().height, 0);
            page->collectionViewTopic = topics;

            header("Video hot", &TabHomeViewController::btnVideoHotMoreTouchUpInside);
            auto videos = SectionStack::collection(UICollectionViewScrollDirection::vertical, kGridSpacing);
            // Space for three rows of tiles is reserved whatever the number of videos, and
            // willDisplayCell keeps that row count when it corrects the height.
            page->collectionViewVideoHotHeightConstraints =
                stack.add(videos, videoGridHeight(ConstantsSize::halfWidthTitledItemSize().height), 0);
            page->collectionViewVideoHot = videos;
        });
}

}  // namespace lvt
