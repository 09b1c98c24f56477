/*
 * Shows one list of songs, videos or artists in a table whose cell class, row height and source of
 * data follow from layoutId, songPageDevice and listentType. The rows either come in through
 * onloadDataFinish or are fetched by loadData from the local services or the server. Both ways end
 * in finishLoading, which connects the table and hides the loading indicator. Cells and taps read
 * songEntityArray by row; a tap opens the video player or plays through the parent screen, with a
 * queue chosen by listentType.
 */
#include "browse/TabSongViewController.h"

#include <algorithm>

#include "account/SongLikeService.h"
#include "browse/ArtistTableViewCell.h"
#include "browse/RowViews.h"
#include "browse/SingerOfflineTableViewCell.h"
#include "browse/SongTypeOfflineTableViewCell.h"
#include "browse/SongTypeThreeTableViewCell.h"
#include "browse/SongTypeTwoTableViewCell.h"
#include "browse/VideoTypeOneTableViewCell.h"
#include "browse/VideoTypeTwoTableViewCell.h"
#include "database/OfflineSongService.h"
#include "database/SongHistoryService.h"
#include "foundation/FreedMemory.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "players/PlayerVideoViewController.h"
#include "shell/AppDelegate.h"
#include "shell/BaseViewController.h"
#include "shell/InterfaceFiles.h"
#include "shell/SwipeNavigationController.h"
#include "ui/ViewExtensions.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

namespace {

// The row of each layout drawn by a cell of its own: the cell's reuse identifier (also the name of its
// interface file) and the registration of that file. The other layouts are drawn as plain cells.
struct RowKind {
    ConstantsLayoutId::LayoutId layout;
    const char* identifier;
    void (*registerInterfaceFile)();
};

// Adding a layout with its own cell takes an entry here and a branch in cellForRowAt that
// configures the cell, plus a case in rowHeight if it is not as high as a song row. Without an
// entry the layout gets empty plain cells.
constexpr RowKind kRowKinds[] = {
    {ConstantsLayoutId::LayoutId::SONG_TYPE_TWO_TABLEVIEW_CELL, "SongTypeTwoTableViewCell",
     &SongTypeTwoTableViewCell::registerInterfaceFile},
    {ConstantsLayoutId::LayoutId::SONG_TYPE_THREE_TABLEVIEW_CELL, "SongTypeThreeTableViewCell",
     &SongTypeThreeTableViewCell::registerInterfaceFile},
    {ConstantsLayoutId::LayoutId::VIDEO_TYPE_ONE_TABLEVIEW_CELL, "VideoTypeOneTableViewCell",
     &VideoTypeOneTableViewCell::registerInterfaceFile},
    {ConstantsLayoutId::LayoutId::VIDEO_TYPE_TWO_TABLEVIEW_CELL, "VideoTypeTwoTableViewCell",
     &VideoTypeTwoTableViewCell::registerInterfaceFile},
    {ConstantsLayoutId::LayoutId::SONG_TYPE_OFFLINE_TABLEVIEW_CELL, "SongTypeOfflineTableViewCell",
     &SongTypeOfflineTableViewCell::registerInterfaceFile},
    {ConstantsLayoutId::LayoutId::SINGER_OFFLINE_TABLEVIEW_CELL, "SingerOfflineTableViewCell",
     &SingerOfflineTableViewCell::registerInterfaceFile},
    {ConstantsLayoutId::LayoutId::SINGER_ONLINE_TABLE_VIEW_CELL, "ArtistTableViewCell",
     &ArtistTableViewCell::registerInterfaceFile},
};

// The reuse identifier of the layout's row, registered on the table; empty for the layouts drawn as
// plain cells.
std::string rowIdentifier(ConstantsLayoutId::LayoutId layoutId) {
    for (const RowKind& row : kRowKinds)
        if (row.layout == layoutId)
            return row.identifier;
    return {};
}

// Each row's interface file once, whichever screen registered some of them first.
void registerRowInterfaceFiles() {
    for (const RowKind& row : kRowKinds)
        if (!UINib::hasBuilder(row.identifier))
            row.registerInterfaceFile();
}

// "01" … "09", then "10", "11", …
std::string positionText(std::size_t index) {
    // The index counts from zero: 8 becomes "9" and gets the zero in front, 9 becomes "10" and
    // stays as it is.
    const std::string number = std::to_string(index + 1);
    return index < 9 ? "0" + number : number;
}

}  // namespace

TabSongViewController::TabSongViewController(const std::shared_ptr<BaseViewController>& parent,
                                             std::shared_ptr<TabEntity> tab, LayoutId layout,
                                             ListentType type)
    : RefreshingPage(parent, std::move(tab), type), layoutId(layout) {
    InterfaceFiles::registerMissing<TabSongViewController>();
    registerRowInterfaceFiles();
}

TabSongViewController::~TabSongViewController() {
    // The destructor's body runs before the members are destroyed, so the list still holds its
    // songs at this point and their memory can be given back only after this call.
    if (songEntityArray.size() >= kLargeList)
        Foundation::FreedMemory::returnSoon();
}

void TabSongViewController::viewDidLoad() {
    RefreshingPage::viewDidLoad();
    if (auto table = tableView.lock())
        table->setDelegate(selfAs<TabSongViewController>());
    // The queued block holds the page weakly, so it does not keep a closed page alive; if the page
    // is gone when its turn comes, nothing is loaded.
    std::weak_ptr<TabSongViewController> weakSelf = selfAs<TabSongViewController>();
    Foundation::RunLoop::main().async([weakSelf] {
        if (auto self = weakSelf.lock())
            self->loadData();
    });
}

// Does nothing until the view is loaded. A list that arrives earlier waits in songEntityArray, and
// the call queued by viewDidLoad then shows it. Branches that have their rows at once go on to
// finishLoading; those that ask a service to deliver to this page return first.
void TabSongViewController::loadData() {
    auto table = isViewLoaded() ? tableView.lock() : nullptr;
    if (!table)
        return;
    const std::string identifier = rowIdentifier(layoutId);
    // The identifier has to be registered before the reload, since cellForRowAt dequeues by it.
    if (!identifier.empty())
        table->registerNib(UINib(identifier), identifier);
    // An unset listentType compares unequal, so it counts as videos here, like any type other than
    // clickItemMp3.
    const bool songs = listentType == ListentType::clickItemMp3;
    switch (layoutId) {
        case LayoutId::SONG_TYPE_TWO_TABLEVIEW_CELL:
        case LayoutId::SONG_TYPE_THREE_TABLEVIEW_CELL:
            // Positions were written by onloadDataFinish before this step, so the remaining songs
            // keep the numbers of the full list: with a video second of three, the rows are "01"
            // and "03".
            std::erase_if(songEntityArray, [](const auto& song) { return !song || song->catId == "1"; });
            break;
        case LayoutId::SONG_TYPE_OFFLINE_TABLEVIEW_CELL: {
            auto self = selfAs<TabSongViewController>();
            if (songPageDevice == SongPageDevice::like) {
                if (songs)
                    SongLikeService::loadMusicFavourites(self);
                else
                    SongLikeService::loadVideoFavourites(self);
                return;
            }
            if (songPageDevice == SongPageDevice::history) {
                SongHistoryService::shared()->loadServerHistory(self, songs ? "music" : "video");
                return;
            }
            // Downloads are read directly from the local store and replace whatever list the page
            // held.
            songEntityArray = songs ? OfflineSongService::shared()->getDownloadedSongs()
                                    : OfflineSongService::shared()->getDownloadedVideos();
            break;
        }
        // Favourite artists are not fetched here: in the like mode the list stays as it was handed
        // in.
        case LayoutId::SINGER_OFFLINE_TABLEVIEW_CELL:
            if (songPageDevice == SongPageDevice::history)
                songEntityArray = SongHistoryService::shared()->artists();
            else if (songPageDevice != SongPageDevice::like)
                songEntityArray = OfflineSongService::shared()->getArtists();
            break;
        default:
            break;
    }
    finishLoading();
}

// Shared end of the direct and the delayed loads. A delayed answer can come when there is no
// table, so the view is checked again; the indicator is hidden in either case, or it would stay on
// screen.
void TabSongViewController::finishLoading() {
    if (auto table = isViewLoaded() ? tableView.lock() : nullptr) {
        auto self = selfAs<TabSongViewController>();
        table->separatorColor = UIColor::clear();
        table->setRowHeight(rowHeight(layoutId));
        // The data source is set once songEntityArray is filled, and the reload then asks for the
        // new row count.
        table->setDataSource(self);
        table->setDelegate(self);
        table->reloadData();
    }
    if (auto app = AppDelegate::shared(); app && app->processView)
        app->processView->hideLoadingIndicator();
}

void TabSongViewController::onloadDataFinish(const SongList& list) {
    songEntityArray = list;
    // The copied list shares its song objects with the caller, so the position written here shows
    // wherever the same song is held. Null entries are skipped but still use up a number.
    for (std::size_t i = 0; i < songEntityArray.size(); ++i)
        if (songEntityArray[i])
            songEntityArray[i]->position = positionText(i);
    loadData();
}

void TabSongViewController::onSongHistoryLoaded(const SongList& songs, const std::string&) {
    songEntityArray = songs;
    // Goes straight to finishLoading: loadData would, for an offline list in the history mode,
    // send the request again.
    finishLoading();
}

long TabSongViewController::numberOfRowsInSection(UITableView&, long) {
    return static_cast<long>(songEntityArray.size());
}

std::shared_ptr<UITableViewCell> TabSongViewController::cellForRowAt(UITableView& table,
                                                                     const IndexPath& indexPath) {
    const std::string identifier = rowIdentifier(layoutId);
    const auto* item = itemAt(songEntityArray, indexPath);
    // A layout without a cell of its own, or a row outside the list, still has to return a cell,
    // so it gets an empty one.
    if (!item || identifier.empty())
        return make<UITableViewCell>();
    const auto& song = *item;
    auto cell = table.dequeueReusableCell(identifier, indexPath);
    auto parent = parenViewController.lock();
    // The identifier depends on layoutId alone, so the rows of one page share a cell class; the
    // casts find which one it is, as the classes take different arguments in configure.
    if (auto row = std::dynamic_pointer_cast<SongTypeTwoTableViewCell>(cell)) {
        row->configure(parent, song);
    } else if (auto numbered = std::dynamic_pointer_cast<SongTypeThreeTableViewCell>(cell)) {
        numbered->configure(parent, song);
    } else if (auto video = std::dynamic_pointer_cast<VideoTypeOneTableViewCell>(cell)) {
        video->configure(parent, song);
    } else if (auto plainVideo = std::dynamic_pointer_cast<VideoTypeTwoTableViewCell>(cell)) {
        plainVideo->configure(parent, song, false);
    } else if (auto stored = std::dynamic_pointer_cast<SongTypeOfflineTableViewCell>(cell)) {
        stored->configure(indexPath, song);
        // This cell's configure takes no parent, so it is set separately.
        stored->baseViewController = parent;
    } else if (auto singer = std::dynamic_pointer_cast<SingerOfflineTableViewCell>(cell)) {
        singer->configure(indexPath, song);
    } else if (auto artist = std::dynamic_pointer_cast<ArtistTableViewCell>(cell)) {
        artist->configure(nullptr, song);
    }
    return cell ? cell : make<UITableViewCell>();
}

void TabSongViewController::didSelectRowAt(UITableView&, const IndexPath& indexPath) {
    auto parent = parenViewController.lock();
    const auto* item = itemAt(songEntityArray, indexPath);
    if (!parent || !item)
        return;
    // Copies the pointer, not the song. The item points into songEntityArray, and the copy keeps
    // the song valid even if that list is replaced while the tap is handled.
    const auto song = *item;
    if (!song)
        return;
    // The song's own category decides before listentType does, so a video in a mixed list never
    // reaches playRow.
    if (song->catId == "1")
        openVideo(song);
    else
        playRow(parent, song);
}

// Pushes the player on the app's root navigation and not through the parent. For
// clickItemVideoSingle the player gets no track list.
void TabSongViewController::openVideo(const std::shared_ptr<SongEntity>& video) {
    auto app = AppDelegate::shared();
    auto navigation = app ? app->rootViewController : nullptr;
    if (!navigation)
        return;
    std::shared_ptr<PlayerVideoViewController> player;
    if (listentType == ListentType::clickItemVideoSingle) {
        player = make<PlayerVideoViewController>(video, ListentType::clickItemVideoSingle, std::nullopt);
    } else {
        // The video pages of lists and of the charts alike: the page's rows become the track list.
        player =
            make<PlayerVideoViewController>(video, ListentType::clickItemVideoHavePlaylist, songEntityArray);
    }
    navigation->pushViewController(player, true);
}

void TabSongViewController::playRow(const std::shared_ptr<BaseViewController>& parent,
                                    const std::shared_ptr<SongEntity>& song) {
    // The first song of a local album's or artist's list, with the list as the queue.
    auto playList = [&parent](const SongList& list) {
        if (!list.empty())
            parent->playSong(list.front(), ListentType::clickItemHavePlaylist, list, true, true);
    };
    // An unset type becomes clickPlayerBottom, which has no case below, so the tap plays nothing.
    switch (listentType.value_or(ListentType::clickPlayerBottom)) {
        case ListentType::clickItemMp3:
        case ListentType::clickItemHavePlaylist:
            // The whole page becomes the queue, with the tapped song as the one to play.
            parent->playSong(song, ListentType::clickItemHavePlaylist, songEntityArray, true, true);
            break;
        case ListentType::clickItemSingle:
            parent->playSong(song, ListentType::clickItemSingle, std::nullopt, true, true);
            break;
        case ListentType::clickItemAlbum:
            playList(OfflineSongService::shared()->getSongsOfAlbum(*song));
            break;
        case ListentType::clickItemSinger:
            // In the history mode the artist's songs are looked up here and an empty result plays
            // nothing. In the like mode a tap does nothing. Otherwise the tapped entry, the page's
            // list and the entry's keyId go to the parent without a lookup.
            if (songPageDevice == SongPageDevice::history) {
                playList(SongHistoryService::shared()->songsOfArtist(*song));
            } else if (songPageDevice != SongPageDevice::like) {
                parent->playSong(song, ListentType::clickItemSinger, songEntityArray, true, false,
                                 song->keyId());
            }
            break;
        default:
            break;
    }
}

void TabSongViewController::scrollViewDidEndDragging(UIScrollView& scrollView, bool willDecelerate) {
    loadMoreIfAtBottom(scrollView);
    // The override replaces the base method, so the base has to be called for its own handling of
    // the released drag to go on.
    RefreshingPage::scrollViewDidEndDragging(scrollView, willDecelerate);
}

void TabSongViewController::tapHandlerWithGesture(UIGestureRecognizer& gesture) {
    followPan(gesture, parenViewController.lock() != nullptr, "touch");
}

void TabSongViewController::didPullToRefesh() {
    askParentToReload();
}

// The default covers the song and offline layouts as well as those drawn as plain cells.
// finishLoading sets one height for the whole table, so rows cannot differ within a page.
CGFloat TabSongViewController::rowHeight(LayoutId layout) {
    switch (layout) {
        case LayoutId::VIDEO_TYPE_ONE_TABLEVIEW_CELL:
        case LayoutId::VIDEO_TYPE_TWO_TABLEVIEW_CELL:
            return RowViews::videoRowHeight;
        case LayoutId::SINGER_ONLINE_TABLE_VIEW_CELL:
            return RowViews::artistRowHeight;
        default:
            return RowViews::songRowHeight;
    }
}

void TabSongViewController::registerInterfaceFile() {
    UINib::registerOwned<TabSongViewController>([](const std::shared_ptr<TabSongViewController>& page) {
        // The size is just a starting frame: the flexible masks on the root and the table let both
        // follow the size of the screen they are placed in.
        auto root = make<UIView>(CGRect{0, 0, 375, 667});
        root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        root->setBackgroundColor(UIColor::white());
        auto table = make<UITableView>(root->bounds());
        table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        table->setBackgroundColor(UIColor::white());
        root->addSubview(table);
        // The page holds its table weakly and the root view owns it as a subview, so it has to be
        // added to the root before the local pointer goes. Without a page the views are still
        // built, just not connected.
        if (page)
            page->tableView = table;
        return root;
    });
}

}  // namespace lvt
