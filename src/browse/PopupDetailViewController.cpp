/*
 * Shows the actions available for one song and carries them out. buildButtons turns the state of
 * songE into a list of buttons, the collection view draws that list, and a tap comes back through
 * onSelectButton. Liking happens in place, while the other actions first dismiss the sheet and
 * then run act. Adding, downloading and sharing are passed to the base screen, which is held
 * weakly; removals ask for confirmation, then update the store, the player's queue, the library
 * pages and finally the user. songE has to be set before the buttons are built, or the list stays
 * empty.
 */
#include "browse/PopupDetailViewController.h"

#include "browse/RowViews.h"
#include "browse/TabAlbumViewController.h"
#include "browse/TabSongViewController.h"
#include "database/OfflineSongService.h"
#include "database/PlaylistDetailService.h"
#include "database/SongHistoryService.h"
#include "library/SongInDeviceViewController.h"
#include "players/PlayerMp3ViewController.h"
#include "players/TabPlaylistMp3ViewController.h"
#include "service/GlobalEntity.h"
#include "service/StringUtils.h"
#include "shell/AppDelegate.h"
#include "shell/BaseViewController.h"
#include "shell/InterfaceFiles.h"
#include "shell/PlayerMp3ViewControllerBase.h"
#include "shell/ShellFactory.h"
#include "shell/SongInDeviceViewControllerBase.h"
#include "shell/SongLikeServiceBase.h"
#include "shell/SwipeNavigationController.h"
#include "shell/UIColorExtension.h"
#include "ui/ButtonPopupCollectionViewCell.h"
#include "ui/DialogBoxHelper.h"
#include "ui/ProcessView.h"
#include "ui/ViewExtensions.h"
#include "uikit/UICollectionViewFlowLayout.h"
#include "uikit/UINib.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

namespace lvt {

using namespace UIKit;

namespace {

constexpr double kMessageSeconds = 2;

// The category id is compared as text, so only exactly "1" counts.
bool isVideo(const SongEntity& song) {
    return song.catId == "1";
}

// Someone is signed in with a session id (the profile refreshed first).
bool hasSession() {
    return GlobalEntity::currentUser() && !StringUtils::isBlank(GlobalEntity::currentSid());
}

// The shared player counts only while its shown flag is set. Callers take null as "no player on
// screen", even when a hidden player exists and holds a queue.
std::shared_ptr<PlayerMp3ViewControllerBase> shownPlayer() {
    auto player = BaseViewController::sharedPlayerMp3();
    return player && player->isShowPlayerMp3 ? player : nullptr;
}

void showMessage(const std::shared_ptr<UIView>& host, const std::string& text) {
    if (host)
        ProcessView(host).showMessage(text, false, 0, kMessageSeconds);
}

// The app's one overlay, else one over the key window.
void showAppMessage(const std::string& text) {
    auto app = AppDelegate::shared();
    if (app && app->processView)
        app->processView->showMessage(text, false, 0, kMessageSeconds);
    else if (app && app->window)
        showMessage(app->window, text);
}

}  // namespace

// The tile width is a third of the screen less one point: 375 / 3 - 1 = 124, so three tiles take
// 372 points and fit in one row. It is computed once, at construction, and does not follow a later
// change of the screen's width.
PopupDetailViewController::PopupDetailViewController()
    : PopupDetailViewControllerBase(std::string("PopupDetailViewController")),
      cgSize{UIScreen::main().bounds().size.width / 3 - 1, kTileHeight} {
    // Done in the constructor because the view is later loaded from this interface file.
    InterfaceFiles::registerMissing<PopupDetailViewController>();
}

PopupDetailViewController::PopupDetailViewController(const NSCoder& coder)
    : PopupDetailViewControllerBase(coder),
      cgSize{UIScreen::main().bounds().size.width / 3 - 1, kTileHeight} {
    InterfaceFiles::registerMissing<PopupDetailViewController>();
}

void PopupDetailViewController::viewDidLoad() {
    PopupDetailViewControllerBase::viewDidLoad();
    buildButtons();
}

// Builds the list again at each appearance, so a sheet that is kept and shown for another song, or
// after the player was opened or closed, does not offer the earlier buttons.
void PopupDetailViewController::viewWillAppear(bool animated) {
    PopupDetailViewControllerBase::viewWillAppear(animated);
    if (lblSongName.lock() && songE)
        buildButtons();
}

// The list and the returned pointer share one entity. A change made through the caller's field,
// such as the heart's image in showLikeButton, therefore shows in the tile after a reload.
std::shared_ptr<ButtonPopupEntity> PopupDetailViewController::addButton(const std::string& image,
                                                                        const std::string& title,
                                                                        ButtonFuntion function) {
    auto button = std::make_shared<ButtonPopupEntity>(image, title, function);
    buttonPopupArrayEntity.push_back(button);
    return button;
}

// The order of the addButton calls is the order of the tiles. An online song that is no video gets
// like, add to playlist, download and share; opened from the library with no player shown, it gets
// delete as a fifth.
void PopupDetailViewController::buildButtons() {
    if (auto label = lblSongName.lock())
        label->setText(songE ? songE->musicTitle : std::string());
    buttonPopupArrayEntity.clear();
    // Cleared together with the list, so that a button the new song lacks does not leave its field
    // pointing at the previous song's entity.
    buttonLikeE = buttonAddPlaylistOnlineE = buttonAddPlaylistOfflineE = nullptr;
    buttonDeletePlaylistOfflineE = buttonDownload = buttonShareE = buttonDeleteE = nullptr;
    // The reload is needed here too, or the collection would go on showing the tiles of the song
    // before.
    if (!songE) {
        if (auto collection = collectionView.lock())
            collection->reloadData();
        return;
    }
    const SongEntity& song = *songE;
    buttonLikeE = addButton(kNotLikedImage, kLike, ButtonFuntion::btnLike);
    if (song.isOnline) {
        if (!isVideo(song))
            buttonAddPlaylistOnlineE =
                addButton("img_play_plus", kAddOnline, ButtonFuntion::btnAddPlaylistOnline);
        buttonDownload = addButton("img_dowload_big", kDownload, ButtonFuntion::btnDownload);
        buttonShareE = addButton("img_share_big", kShare, ButtonFuntion::btnShare);
        // An online song can only be deleted from a library page. While the player is shown,
        // deleteFromLibrary works without a page, and deleteConfirmed would then find nothing to
        // delete for an online song.
        auto library = std::dynamic_pointer_cast<SongInDeviceViewControllerBase>(baseViewController.lock());
        if (library && !shownPlayer())
            buttonDeleteE = addButton("img_trash_dialog", kDelete, ButtonFuntion::btnDelete);
    } else {
        if (!isVideo(song)) {
            // A playlist_id of 1 or more marks a song that was listed from an offline playlist, so
            // it is offered removal; with 0 it is offered adding.
            if (song.playlist_id < 1)
                buttonAddPlaylistOfflineE =
                    addButton("img_play_plus", kAddOffline, ButtonFuntion::btnAddPlaylistOffline);
            else
                buttonDeletePlaylistOfflineE =
                    addButton("img_play_plus", kRemoveOffline, ButtonFuntion::btnRemovePlaylistOffline);
        }
        buttonShareE = addButton("img_share_big", kShare, ButtonFuntion::btnShare);
        buttonDeleteE = addButton("img_trash_dialog", kDelete, ButtonFuntion::btnDelete);
    }
    // The like button was added with the empty heart, so the real state is read from the
    // favourites once the list is complete.
    refreshLikeButton();
    if (auto collection = collectionView.lock()) {
        auto self = selfAs<PopupDetailViewController>();
        serveCells(*collection, "ButtonPopupCollectionViewCell",
                   ButtonPopupCollectionViewCell::kReuseIdentifier, self);
        collection->reloadData();
    }
}

// Gives the key under which the favourites know a song, or nothing when it cannot be liked. An
// online song uses its keyId. A stored song uses its music id: " 0 " is trimmed to "0" and gives
// no key, as does a blank one. Callers have to handle the empty result, since not every stored
// song has a music id.
std::optional<std::string> PopupDetailViewController::likeKey(const SongEntity& song) {
    std::string key;
    if (song.isOnline) {
        key = song.keyId();
    } else {
        const auto musicId = StringUtils::trimmed(song.musicId);
        if (musicId.empty() || musicId == "0")
            return std::nullopt;
        key = StringUtils::numericCharacters(musicId);
    }
    if (key.empty())
        return std::nullopt;
    return key;
}

// Takes the favourites as the truth and overwrites the flag on the song itself, which is shared
// with everyone else holding that entity. A song without a key, or a missing favourites service,
// counts as not liked.
void PopupDetailViewController::refreshLikeButton() {
    if (!songE)
        return;
    auto key = likeKey(*songE);
    auto favourites = ShellFactory::shared().makeSongLikeService();
    songE->isLike = key && favourites && favourites->isLiked(key);
    showLikeButton();
}

// Only draws the flag and does not ask the favourites, which lets toggleLike show the new heart
// before the service has replied.
void PopupDetailViewController::showLikeButton() {
    if (buttonLikeE)
        buttonLikeE->image = songE && songE->isLike ? kLikedImage : kNotLikedImage;
    if (auto collection = collectionView.lock())
        collection->reloadData();
}

void PopupDetailViewController::onSelectButton(const IndexPath& indexPath) {
    const auto* button = itemAt(buttonPopupArrayEntity, indexPath);
    if (!button)
        return;
    // Copied out of the entity because the dismissal ends later, and the list that owns the button
    // may have been rebuilt by then.
    const ButtonFuntion function = (*button)->buttonFuntion;
    switch (function) {
        case ButtonFuntion::btnLike:
            toggleLike();
            return;
        // These two have no action here, so the tap leaves the sheet open.
        case ButtonFuntion::none:
        case ButtonFuntion::btnRemovePlaylistOnline:
            return;
        default:
            break;
    }
    std::weak_ptr<PopupDetailViewController> weak = selfAs<PopupDetailViewController>();
    auto song = songE;
    // The action waits for the end of the dismissal, so that the next popup or dialog does not
    // come up while the sheet is still there. The sheet is captured weakly: its owner has to keep
    // it alive past the dismissal, or the action is dropped.
    dismiss(false, [weak, function, song] {
        if (auto self = weak.lock())
            self->act(function, song);
    });
}

// The add and download popups get the song captured at the tap. Sharing and the two removals read
// songE themselves, so it should not be changed between the tap and the end of the dismissal.
// Without a base screen, adding, downloading and sharing do nothing.
void PopupDetailViewController::act(ButtonFuntion function, const std::shared_ptr<SongEntity>& song) {
    auto base = baseViewController.lock();
    switch (function) {
        case ButtonFuntion::btnAddPlaylistOnline:
        case ButtonFuntion::btnAddPlaylistOffline:
            if (base)
                base->showAddToPlaylist(song);
            break;
        case ButtonFuntion::btnDownload:
            if (base)
                base->showPopupDownload(song);
            break;
        case ButtonFuntion::btnShare:
            shareWebLink();
            break;
        case ButtonFuntion::btnRemovePlaylistOffline:
            removeFromOfflinePlaylist();
            break;
        case ButtonFuntion::btnDelete:
            deleteFromLibrary();
            break;
        default:
            break;
    }
}

// Sends the like or unlike, flips the flag without waiting, and lets the reply settle the heart
// from the favourites. The sheet stays open throughout, which is why the sign-in message goes to
// the app's overlay.
void PopupDetailViewController::toggleLike() {
    if (!songE)
        return;
    if (!hasSession()) {
        showAppMessage(kNotSignedIn);
        return;
    }
    auto key = likeKey(*songE);
    auto favourites = ShellFactory::shared().makeSongLikeService();
    if (!key || !favourites)
        return;
    auto song = songE;
    // Runs at once, before the flag is flipped below, because the flag still has to say which
    // request to send: a song with isLike false sends a like and then becomes true.
    auto sent = [&] {
        if (song->isLike)
            return favourites->unlike(*key, song->kindText());
        // The service knows a stored song by its music id.
        SongEntity item = *song;
        // The id is replaced on the copy only. On the shared entity, a stored song's id is its row
        // number in the library, which deleteConfirmed needs.
        if (!item.isOnline)
            item.id = *key;
        return favourites->like(item);
    }();
    song->isLike = !song->isLike;
    // The heart follows the flag at once; the reply draws it again from the favourites, while the sheet
    // still shows the same song.
    showLikeButton();
    // Only the reply to the latest tap: an earlier one would show the favourites from before it.
    const unsigned tap = ++likeTaps_;
    std::weak_ptr<PopupDetailViewController> weak = selfAs<PopupDetailViewController>();
    // The reply's outcome is not looked at: after a failure the favourites are read as well, so a
    // like they did not take turns the heart back. If two quick taps get numbers 5 and 6, the
    // reply to 5 finds likeTaps_ at 6 and is ignored.
    sent.continueWith([weak, song, tap](const auto&) {
        if (auto self = weak.lock(); self && self->songE == song && self->likeTaps_ == tap)
            self->refreshLikeButton();
    });
}

void PopupDetailViewController::shareWebLink() {
    if (auto base = baseViewController.lock(); base && songE)
        base->shareSong(songE->fullUrl);
}

// Chooses the view for a dialog in the order player, root controller, window, so that the question
// appears on the screen the user is looking at. The result is null when there is no app delegate.
std::shared_ptr<UIView> PopupDetailViewController::dialogHost() {
    if (auto player = shownPlayer())
        return player->view();
    auto app = AppDelegate::shared();
    if (app && app->rootViewController)
        return app->rootViewController->view();
    return app ? std::static_pointer_cast<UIView>(app->window) : nullptr;
}

// Deletes the row that links the song to its playlist, found by playlist_detail_id. The callback
// holds the song and the host but not the sheet, so a confirmed removal is completed even if the
// sheet has gone by then.
void PopupDetailViewController::removeFromOfflinePlaylist() {
    auto song = songE;
    if (!song)
        return;
    auto host = dialogHost();
    DialogBoxHelper::showConfirmation(host, kAskRemoveFromPlaylist)
        .continueWith([song, host](const Tasks::Task<bool>& answer) {
            // Success is tested before the result is read, because a failed task has no answer to
            // give. Both a failure and a "no" leave the playlist as it is.
            if (!answer.isSucceeded() || !answer.result())
                return;
            // Only a stored song's own link row: a song that is no stored row has none.
            if (!StringUtils::parseInt64(song->id) || song->playlist_detail_id < 1)
                return;
            // A missing value counts as zero rows, so the message appears only when a row was
            // really deleted.
            if (PlaylistDetailService::shared()->deleteById(song->playlist_detail_id).value_or(0) > 0)
                showMessage(host, kDeleted);
        });
}

// Asks the question that fits the place the song is deleted from. The player's visibility and the
// library page are read before the dialog opens and travel with the answer, so the deletion
// matches the question even if the player is closed in between.
void PopupDetailViewController::deleteFromLibrary() {
    auto song = songE;
    if (!song)
        return;
    const bool playerShown = shownPlayer() != nullptr;
    SongPageDevice page = SongPageDevice::none;
    // The page counts only when the sheet was opened from the library with no player over it;
    // otherwise it stays none, which means a plain delete from the library.
    if (auto library = std::dynamic_pointer_cast<SongInDeviceViewControllerBase>(baseViewController.lock());
        library && !playerShown)
        page = library->songPageDevice;
    std::string message = kAskDelete;
    if (page == SongPageDevice::history)
        message = kAskDeleteFromHistory;
    else if (page == SongPageDevice::like)
        message = kAskDeleteFromLikes;
    std::weak_ptr<PopupDetailViewController> weak = selfAs<PopupDetailViewController>();
    DialogBoxHelper::showConfirmation(dialogHost(), message)
        .continueWith([weak, song, playerShown, page](const Tasks::Task<bool>& answer) {
            auto self = weak.lock();
            if (self && answer.isSucceeded() && answer.result())
                self->deleteConfirmed(song, playerShown, page);
        });
}

// Takes one of three routes. On the likes page it sends an unlike and finishes when the service
// replies. On the history page it deletes the history entry by title and artist. Elsewhere it
// deletes a stored song by its numeric id. An online song with no page, or an id that is no
// number, changes nothing and ends without a message.
void PopupDetailViewController::deleteConfirmed(const std::shared_ptr<SongEntity>& song, bool playerShown,
                                                SongPageDevice page) {
    if (page == SongPageDevice::like) {
        auto key = likeKey(*song);
        auto favourites = ShellFactory::shared().makeSongLikeService();
        if (!key || !favourites)
            return;
        // The song has gone from the favourites only once the service has taken the unlike.
        std::weak_ptr<PopupDetailViewController> weak = selfAs<PopupDetailViewController>();
        favourites->unlike(*key, song->kindText()).continueWith([weak, song, playerShown](const auto& done) {
            auto self = weak.lock();
            if (!self)
                return;
            if (done.isSucceeded())
                self->removed(*song, playerShown, true);
            else
                tell(playerShown, SongLikeServiceBase::kFailedText);
        });
        return;
    }
    bool changed = false;
    bool queueToo = true;
    if (page == SongPageDevice::history) {
        changed =
            SongHistoryService::shared()->deleteSong(song->musicTitle, song->musicArtist).value_or(0) > 0;
        // Leaving the history does not remove the song itself, so it may stay in the player's
        // queue and go on playing.
        queueToo = false;
    } else if (!song->isOnline) {
        if (auto id = StringUtils::parseInt64(song->id))
            changed = OfflineSongService::shared()->deleteSong(*id) > 0;
    }
    if (changed)
        removed(*song, playerShown, queueToo);
}

// The common end of each deletion that succeeded, whether it finished at once or after the
// service's reply.
void PopupDetailViewController::removed(const SongEntity& song, bool playerShown, bool queueToo) {
    if (queueToo)
        updateQueue(song);
    reloadLibraryPages(song);
    tell(playerShown, kDeleted);
}

// Uses the visibility noted when the question was asked. If the player was shown then but no
// longer exists, the text is not shown anywhere.
void PopupDetailViewController::tell(bool playerShown, const std::string& text) {
    auto player = BaseViewController::sharedPlayerMp3();
    if (playerShown && player)
        showMessage(player->view(), text);
    else if (!playerShown)
        showAppMessage(text);
}

// Works out the queue without the song, and where playback should stand in it, without touching
// the player. With A, B, C playing C at 2, removing B gives A, C with index 1 and playingStays
// true. Duplicates all go: with A, B, A, C playing C at 3, removing A gives B, C and again index
// 1.
PopupDetailViewController::QueueAfterRemoval PopupDetailViewController::removeFromQueue(
    const SongList& queue, int indexPlaying, const std::string& key) {
    QueueAfterRemoval result;
    // An index outside the queue means that no entry is playing; playingAt then stays empty and
    // the clamp below picks the index.
    const bool playingValid = indexPlaying >= 0 && static_cast<std::size_t>(indexPlaying) < queue.size();
    std::optional<int> playingAt;
    for (std::size_t i = 0; i < queue.size(); ++i) {
        const auto& entry = queue[i];
        // A blank key matches nothing, so a song without a key cannot clear other keyless entries.
        // Null entries never match and are kept.
        const bool matches = !StringUtils::isBlank(key) && entry && entry->keyId() == key;
        if (matches) {
            ++result.removed;
            continue;
        }
        // The number of entries kept so far is the new position of the playing one, so this has to
        // be read before the push below.
        if (playingValid && static_cast<int>(i) == indexPlaying)
            playingAt = static_cast<int>(result.queue.size());
        result.queue.push_back(entry);
    }
    // With nothing left the index stays empty, which tells updateQueue to stop playback.
    if (result.queue.empty())
        return result;
    if (playingAt) {
        result.index = playingAt;
        result.playingStays = true;
        return result;
    }
    // The playing entry itself was removed, so its old position now holds the following song. With
    // A, B, C playing B at 1, index 1 is now C; playing C at 2, the index is clamped to 1 and
    // falls back to B.
    const int last = static_cast<int>(result.queue.size()) - 1;
    result.index = std::min(std::max(0, indexPlaying), last);
    return result;
}

void PopupDetailViewController::updateQueue(const SongEntity& song) {
    auto player = BaseViewController::sharedPlayerMp3();
    if (!player)
        return;
    auto after = removeFromQueue(player->track_list, player->indexPlaying, song.keyId());
    // The song was not queued, so the player is left alone and playback is not disturbed.
    if (after.removed == 0)
        return;
    // The list is replaced before the index is set, because the new index counts positions in the
    // new list.
    player->setTrackList(after.queue, ListentType::clickItemPlaylist);
    // The player's playlist tab draws its own rows and has to be told that the queue changed.
    if (auto screen = std::dynamic_pointer_cast<PlayerMp3ViewController>(player);
        screen && screen->tabPlaylistViewController)
        screen->tabPlaylistViewController->reloadPlaylist();
    if (!after.index) {
        player->indexPlaying = 0;
        player->stopPlayback();
        return;
    }
    player->indexPlaying = *after.index;
    // The playing song is still queued and only its position moved, so it plays on without a
    // restart.
    if (after.playingStays)
        return;
    // The base screen may be gone when an unlike is answered late; the player's own parent then
    // starts the next song.
    auto base = baseViewController.lock();
    if (!base)
        base = player->parenViewController;
    // The index is in range here, since removeFromQueue clamps it to the last entry of the same
    // queue.
    if (base)
        base->playSong(after.queue[static_cast<std::size_t>(*after.index)], ListentType::clickItemPlaylist,
                       std::nullopt, false, true);
}

// Refreshes the library pages that may list the song, and does nothing when the sheet was opened
// from another screen. Pages are found by position: 0 and 3 are song lists, 1 the videos and 2 the
// album grid. A change in the order of the library's tabs has to be followed here.
void PopupDetailViewController::reloadLibraryPages(const SongEntity& song) {
    auto library = std::dynamic_pointer_cast<SongInDeviceViewController>(baseViewController.lock());
    if (!library)
        return;
    const auto& pages = library->tabViewController;
    // Gives null for a position past the end or a page of another class, so a library with fewer
    // tabs just reloads what it has.
    auto list = [&](std::size_t position) {
        return position < pages.size() ? std::dynamic_pointer_cast<TabSongViewController>(pages[position])
                                       : nullptr;
    };
    // A video is listed on its own page only, so the song pages need no reload.
    if (isVideo(song)) {
        if (auto videos = list(1))
            videos->loadData();
        return;
    }
    if (auto songs = list(0))
        songs->loadData();
    if (auto grid = pages.size() > 2 ? std::dynamic_pointer_cast<TabAlbumViewController>(pages[2]) : nullptr)
        grid->setupCollection();
    if (auto more = list(3))
        more->loadData();
}

long PopupDetailViewController::numberOfItemsInSection(UICollectionView&, long) {
    return static_cast<long>(buttonPopupArrayEntity.size());
}

std::shared_ptr<UICollectionViewCell> PopupDetailViewController::cellForItemAt(UICollectionView& collection,
                                                                               const IndexPath& indexPath) {
    auto cell = collection.dequeueReusableCell(ButtonPopupCollectionViewCell::kReuseIdentifier, indexPath);
    auto tile = std::dynamic_pointer_cast<ButtonPopupCollectionViewCell>(cell);
    // A path outside the list, or a cell of another class, gives back the cell as dequeued.
    if (const auto* button = itemAt(buttonPopupArrayEntity, indexPath); tile && button)
        tile->configure(**button);
    return cell;
}

std::optional<CGSize> PopupDetailViewController::sizeForItemAt(UICollectionView&, const IndexPath&) {
    return cgSize;
}

void PopupDetailViewController::didSelectItemAt(UICollectionView&, const IndexPath& indexPath) {
    onSelectButton(indexPath);
}

// Registers the tile's cell along with the sheet, because the collection view needs both. The
// sheet is a two-line title of kHeaderHeight over a collection that takes the rest of the 250
// points, and the masks let both follow the root's final size.
void PopupDetailViewController::registerInterfaceFile() {
    ButtonPopupCollectionViewCell::registerInterfaceFile();
    UINib::registerOwned<PopupDetailViewController>(
        [](const std::shared_ptr<PopupDetailViewController>& sheet) {
            const CGFloat width = UIScreen::main().bounds().size.width;
            auto root = make<UIView>(CGRect{0, 0, width, 250});
            root->setBackgroundColor(UIColor::white());
            root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
            auto title = make<UILabel>(CGRect{16, 0, width - 32, kHeaderHeight});
            // The system font stands in when the named one is not available.
            title->setFont(UIFont::named("SFProDisplay-Bold", 16).value_or(UIFont::systemFont(16)));
            title->setTextColor(UIColor::black());
            title->setTextAlignment(NSTextAlignment::center);
            title->setNumberOfLines(2);
            title->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
            // Lies on the last point of the header, directly above the collection, and so takes no
            // height of its own.
            auto rule = make<UIView>(CGRect{0, kHeaderHeight - 1, width, 1});
            rule->setBackgroundColor(UIColorExtension::fromHex("#ededed"));
            rule->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
            auto layout = std::make_shared<UICollectionViewFlowLayout>();
            // Any spacing between items would have to come out of the three points a 375-point row
            // has left beside its three tiles.
            layout->setMinimumInteritemSpacing(0);
            layout->setMinimumLineSpacing(8);
            layout->setSectionInset({8, 0, 8, 0});
            auto collection =
                make<UICollectionView>(CGRect{0, kHeaderHeight, width, 250 - kHeaderHeight}, layout);
            collection->setBackgroundColor(UIColor::white());
            collection->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                            UIViewAutoresizingFlexibleHeight);
            addSubviews(*root, {title, rule, collection});
            // The views can be built without a sheet, and then there is nothing to link. The
            // sheet's links are weak; the root owns the views.
            if (sheet) {
                sheet->lblSongName = title;
                sheet->collectionView = collection;
            }
            return root;
        });
}

}  // namespace lvt
