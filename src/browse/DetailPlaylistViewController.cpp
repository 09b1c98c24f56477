/*
 * Lists the songs of one playlist, stored on the device or kept online, and lets the user play,
 * remove and add songs. reloadSongs is the centre: it clears the list, reads it from the database
 * or asks the service for it, and passes the result to showSongs, which alone puts songs into the
 * table's array. The load of the view, a pull, the sheet and both ways of removing a song lead
 * there. Replies and the sheet's handler hold the screen weakly and do nothing once it is gone.
 */
#include "browse/DetailPlaylistViewController.h"

#include <nlohmann/json.hpp>

#include "browse/RowViews.h"
#include "browse/SongTypeOfflineTableViewCell.h"
#include "database/PlaylistDetailService.h"
#include "library/PopupRemoveMultipleSongViewController.h"
#include "service/ConstantsJson.h"
#include "service/GlobalEntity.h"
#include "service/PlaylistOnlineDetailService.h"
#include "service/StringUtils.h"
#include "shell/AppDelegate.h"
#include "shell/InterfaceFiles.h"
#include "shell/PullToRefresh.h"
#include "shell/UIViewControllerExtension.h"
#include "ui/ViewExtensions.h"
#include "uikit/UIImage.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

namespace {

const std::string kRowIdentifier = "SongTypeOfflineTableViewCell";

}  // namespace

DetailPlaylistViewController::DetailPlaylistViewController(std::shared_ptr<PlaylistEntity> playlist,
                                                           PlaylistType playlistType)
    : playlistE(std::move(playlist)), refreshControl(make<UIRefreshControl>()), playlisType(playlistType) {
    InterfaceFiles::registerMissing<DetailPlaylistViewController, SongTypeOfflineTableViewCell>();
}

void DetailPlaylistViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setupBackHeader(false);
    isHaveAutoSmallView = true;
    viewPlayMp3BottomParent = viewPlayMp3Bottom;
    auto self = selfAs<DetailPlaylistViewController>();
    if (auto table = tableView.lock()) {
        table->separatorColor = UIColor::clear();
        // The identifier must be registered before rows are made, since cellForRowAt dequeues by
        // it.
        table->registerNib(UINib(kRowIdentifier), kRowIdentifier);
        table->setRowHeight(RowViews::songRowHeight);
        table->setDataSource(self);
        table->setDelegate(self);
    }
    sendScreenView(kScreenName);
    reloadSongs(true);
    if (auto table = tableView.lock(); table && isShowRefeshLayout)
        table->addSubview(refreshControl);
}

void DetailPlaylistViewController::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    // Sent at every disappearance, whether or not a song was changed, so the opener cannot take it
    // as a sign of a change.
    if (auto opener = onViewControllerReturnResultProtocol.lock())
        opener->onReturnResult(true);
}

void DetailPlaylistViewController::viewDidLayoutSubviews() {
    BaseViewController::viewDidLayoutSubviews();
    auto content = content_.lock();
    auto navigation = navigationController();
    if (!content || !navigation || navigation->navigationBar()->isHidden())
        return;
    // The list begins where the header's background ends: at the view's top once the view lies below it.
    const auto header = navigation->navigationBar()->backgroundView();
    // The header's lower edge in this view's coordinates, but at least 0. If the header ends at 64
    // on the screen, a view starting at 0 gives 64 and a view starting at 64 gives 0.
    const CGFloat top =
        header ? std::max<CGFloat>(0, header->convertRectTo(header->bounds(), view()).maxY()) : 0;
    auto slot = viewPlayMp3Bottom.lock();
    // The list ends where the mini player's slot begins, or at the view's bottom without a slot:
    // with a top of 64 and the slot at 617 it is 553 high.
    const CGFloat bottom = slot ? slot->frame().origin.y : view()->bounds().size.height;
    if (content->frame().origin.y != top)
        content->setFrame(CGRect{0, top, view()->bounds().size.width, std::max<CGFloat>(0, bottom - top)});
}

void DetailPlaylistViewController::reloadSongs(bool showLoading) {
    if (!playlistE)
        return;
    // The array and the table are emptied together, so the table does not ask for rows that are
    // gone; after a failed online load the list stays empty.
    songEntityArray.clear();
    reloadTable();
    // A stored playlist is read and shown within this call, so it needs no indicator, only the end
    // of a pull.
    if (!playlistE->isPlaylistOnline) {
        showSongs(PlaylistDetailService::shared()->songsOfPlaylist(std::to_string(playlistE->playlistId)));
        refreshControl->endRefreshing();
        return;
    }
    if (showLoading)
        UIViewControllerExtension::showLoadingToast(*this);
    const std::string sid = GlobalEntity::currentSid();
    if (StringUtils::isBlank(sid)) {
        // The indicator may already be up at this point, so it and the pull are ended before the
        // message is shown.
        endLoading();
        if (processView)
            processView->showMessage(kNotSignedIn, false, 0, 2);
        return;
    }
    std::weak_ptr<DetailPlaylistViewController> weakSelf = selfAs<DetailPlaylistViewController>();
    const int64_t playlistId = playlistE->playlistId;
    PlaylistOnlineDetailService::shared()
        .loadSongs(ConstantsJson::userPlaylistDetailUrl(playlistId, sid))
        .continueWith([weakSelf, playlistId](const Tasks::Task<SongList>& reply) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            self->endLoading();
            if (!reply.isSucceeded())
                return;
            SongList songs = reply.result();
            // Songs from the service get the playlist's own id in this field. For a stored song
            // deleteSong uses the same field as the key of the entry to delete, so the two
            // meanings must not be mixed.
            for (const auto& song : songs)
                if (song)
                    song->playlist_detail_id = playlistId;
            self->showSongs(songs);
        });
}

void DetailPlaylistViewController::showSongs(const SongList& songs) {
    songEntityArray = songs;
    if (auto count = lblSongCount.lock())
        count->setText(std::to_string(songEntityArray.size()) + " bài hát");
    reloadTable();
}

void DetailPlaylistViewController::reloadTable() {
    if (auto table = tableView.lock())
        table->reloadData();
}

void DetailPlaylistViewController::endLoading() {
    UIViewControllerExtension::hideLoadingToast(*this);
    refreshControl->endRefreshing();
}

void DetailPlaylistViewController::viewCreateTouchUpInside(UIButton&) {
    auto sheet = make<PopupRemoveMultipleSongViewController>();
    sheet->songPageDevice = SongPageDevice::playlist;
    sheet->songListOfPLaylist = songEntityArray;
    sheet->playlistE = playlistE;
    std::weak_ptr<DetailPlaylistViewController> weakSelf = selfAs<DetailPlaylistViewController>();
    // The sheet keeps this handler, so a strong reference in it would keep the screen alive as
    // long as the sheet.
    sheet->onAddSongToPlaylistCompleteHandler = [weakSelf](ListentType) {
        if (auto self = weakSelf.lock())
            self->reloadSongs(false);
    };
    sheet->presenterPlayerMp3Hidden->presentViewController(selfAs<UIViewController>(), sheet, true);
}

void DetailPlaylistViewController::deleteSong(const Tasks::Task<bool>& answer,
                                              const std::shared_ptr<SongEntity>& song, const IndexPath&) {
    // A refusal, a failed answer, or a missing song or playlist changes nothing.
    if (!answer.isSucceeded() || !answer.result() || !song || !playlistE)
        return;
    // An online song is removed by a request, and the list reloads when its reply comes; a stored
    // one is deleted at once below.
    if (song->isOnline) {
        removeOnlineSongs(std::to_string(playlistE->playlistId), playlistE->playlistTitle, {song});
        return;
    }
    const auto removed = PlaylistDetailService::shared()->deleteById(song->playlist_detail_id);
    // No result counts as 0: unless at least one entry was deleted, neither the message nor the
    // reload follows.
    if (removed.value_or(0) < 1)
        return;
    if (processView)
        processView->showMessage(kRemoved, false, 0, 2);
    reloadSongs(false);
}

void DetailPlaylistViewController::removeOnlineSongs(const std::string& playlistId,
                                                     const std::string& playlistTitle,
                                                     const SongList& songs) {
    const std::string sid = GlobalEntity::currentSid();
    if (StringUtils::isBlank(sid)) {
        if (processView)
            processView->showMessage(kNotSignedIn, false, 0, 2);
        return;
    }
    // The id arrives as text: " 42 " is read as 42, and text that is no number ends the call
    // before any request.
    const auto id = StringUtils::parseInt64(StringUtils::trimmed(playlistId));
    if (!id)
        return;
    std::weak_ptr<DetailPlaylistViewController> weakSelf = selfAs<DetailPlaylistViewController>();
    // One request goes out per song, each with its own reply: three songs cause up to three
    // reloads, and a failed request causes none.
    for (const auto& song : songs) {
        if (!song)
            continue;
        const std::string url = ConstantsJson::editPlaylistUrl(
            sid, PlaylistTitle{playlistTitle}, *id, song->keyId(), song->musicArtist, song->musicArtistId);
        UIViewControllerExtension::hideLoadingToast(*this);
        UIViewControllerExtension::showLoadingToast(*this);
        PlaylistOnlineDetailService::shared().editPlaylist(url).continueWith(
            [weakSelf](const Tasks::Task<Json>& done) {
                auto self = weakSelf.lock();
                if (!self)
                    return;
                UIViewControllerExtension::hideLoadingToast(*self);
                if (done.isSucceeded())
                    self->reloadSongs(true);
            });
    }
}

long DetailPlaylistViewController::numberOfRowsInSection(UITableView&, long) {
    return static_cast<long>(songEntityArray.size());
}

std::shared_ptr<UITableViewCell> DetailPlaylistViewController::cellForRowAt(UITableView& table,
                                                                            const IndexPath& indexPath) {
    // A path outside the array gets a plain cell, which keeps the index used below within range.
    if (!itemAt(songEntityArray, indexPath))
        return make<UITableViewCell>();
    auto cell = table.dequeueReusableCell(kRowIdentifier, indexPath);
    if (auto row = std::dynamic_pointer_cast<SongTypeOfflineTableViewCell>(cell)) {
        row->configureRemovable(indexPath, songEntityArray[static_cast<std::size_t>(indexPath.row)]);
        // Set each time a row is handed out, so that new and reused rows alike report their events
        // to this screen.
        row->onEventClickCellProtocol = selfAs<DetailPlaylistViewController>();
    }
    return cell;
}

void DetailPlaylistViewController::didSelectRowAt(UITableView&, const IndexPath& indexPath) {
    if (const auto* song = itemAt(songEntityArray, indexPath))
        playSong(*song, ListentType::clickItemHavePlaylist, songEntityArray, true, true);
}

void DetailPlaylistViewController::scrollViewDidEndDragging(UIScrollView& scrollView, bool) {
    PullToRefresh::dragEnded(scrollView, *refreshControl);
}

void DetailPlaylistViewController::scrollViewDidEndDecelerating(UIScrollView& scrollView) {
    // The reload waits until the list has come to rest, not for the moment the finger lifts; the
    // refresh control already shows the progress, hence no indicator.
    if (PullToRefresh::settled(scrollView, *refreshControl))
        reloadSongs(false);
}

void DetailPlaylistViewController::registerInterfaceFile() {
    registerOverMiniPlayerSlot(
        &DetailPlaylistViewController::viewPlayMp3Bottom,
        [](const std::shared_ptr<DetailPlaylistViewController>& screen) {
            // The bar's 48 and the table's 569 fill the content's 617; when the content is
            // resized, the bar keeps its height and the table takes up the difference.
            auto content = make<UIView>(CGRect{0, 0, 375, 617});
            content->setBackgroundColor(UIColor::white());
            auto bar = make<UIView>(CGRect{0, 0, 375, 48});
            bar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
            auto count = RowViews::label({16, 13, 200, 22}, 15, RowViews::secondaryColour(), true);
            auto add = make<UIButton>(CGRect{215, 6, 152, 36});
            // The button ends at 367, 8 short of the right edge, and the flexible left margin
            // keeps that distance at other widths.
            add->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
            add->setImage(UIImage::named("img_play_plus"));
            add->setTitle("Thêm bài hát");
            add->setTitleColor(RowViews::titleColour());
            bar->addSubview(count);
            bar->addSubview(add);
            auto table = make<UITableView>(CGRect{0, 48, 375, 569});
            table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
            table->setBackgroundColor(UIColor::white());
            content->addSubview(bar);
            content->addSubview(table);
            // The views are built even without a screen; only the outlets and the button's action
            // need one. The outlets are weak, so the views live through the returned content.
            if (screen) {
                screen->content_ = content;
                screen->lblSongCount = count;
                screen->tableView = table;
                screen->viewCreate = add;
                add->addTarget(screen, &DetailPlaylistViewController::viewCreateTouchUpInside,
                               UIControlEventTouchUpInside);
            }
            return content;
        });
}

}  // namespace lvt
