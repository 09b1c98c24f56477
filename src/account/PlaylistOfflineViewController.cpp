/*
 * Shows playlists from the local database, the user's account or a topic, and lets the user open,
 * play, create, remove or choose them. reloadPlaylists is the hub: it empties the shared
 * playlistArrayEntity and refills it at once from the database or later from the network, and both
 * the table and the collection read from it. Changes are not patched into the list; they end in
 * another reload. playlistType and isAddToPlaylistMode steer nearly every branch and must be set
 * before the view loads, since viewDidLoad picks the list, bar and menu row from them.
 */
#include "account/PlaylistOfflineViewController.h"

#include <nlohmann/json.hpp>

#include "browse/DetailPlaylistViewController.h"
#include "browse/PlaylistOfTopicCollectionViewCell.h"
#include "browse/RowViews.h"
#include "database/PlaylistService.h"
#include "library/PlaylistOfflineTableViewCell.h"
#include "library/PopupRemoveMultipleSongViewController.h"
#include "service/ConstantsJson.h"
#include "service/GlobalEntity.h"
#include "service/JsonMapper.h"
#include "service/PlaylistOnlineService.h"
#include "service/ServiceHttpClient.h"
#include "service/StringUtils.h"
#include "service/model/PlaylistDetailEntity.h"
#include "shell/AppDelegate.h"
#include "shell/ConstantsColor.h"
#include "shell/ConstantsSize.h"
#include "shell/InterfaceFiles.h"
#include "shell/LeftMenuViewController.h"
#include "shell/Libs.h"
#include "shell/PullToRefresh.h"
#include "shell/UIViewControllerExtension.h"
#include "sidedrawer/SideDrawerController.h"
#include "ui/DialogBoxHelper.h"
#include "ui/ViewExtensions.h"
#include "uikit/UICollectionViewFlowLayout.h"
#include "uikit/UIGestureRecognizer.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINib.h"
#include "uikit/UIScreen.h"

namespace lvt {

using namespace UIKit;

namespace {

// Serves both as the name the row is registered from and as its reuse identifier, so registration
// and dequeuing cannot drift apart.
const std::string kRowIdentifier = "PlaylistOfflineTableViewCell";
constexpr CGFloat kBarHeight = 50;
// The close control's width while a playlist is being chosen; in the other modes its constraint is
// set to 0.
constexpr CGFloat kBackWidth = 73;
constexpr CGFloat kRowHeight = 80;

}  // namespace

PlaylistOfflineViewController::PlaylistOfflineViewController()
    : cgSizeAlbum(ConstantsSize::halfWidthSquareItemSize()), refreshControl(make<UIRefreshControl>()) {
    // The bottom sheet is given the full height of the screen. The tile size is likewise worked
    // out once, here, and returned for each tile.
    presenterPlaylist = Presenter::bottomSheet(UIScreen::main().bounds().size.height);
    InterfaceFiles::registerMissing<PlaylistOfflineViewController, PlaylistOfflineTableViewCell,
                                    PlaylistOfTopicCollectionViewCell>();
}

void PlaylistOfflineViewController::viewDidLoad() {
    // Set before the base class runs its own viewDidLoad, so that code already sees whether this
    // is a popup.
    isPopup = isAddToPlaylistMode;
    PlaylistOfflineViewControllerBase::viewDidLoad();
    setupBackHeader(false);
    if (appDelegate.lock()) {
        switch (playlistType) {
            case PlaylistType::online:
                sendScreenView("Màn hình playlist online");
                break;
            case PlaylistType::offline:
                sendScreenView("Màn hình playlist offline");
                break;
            case PlaylistType::topic:
                sendScreenView("Màn hình chi tiết chủ đề");
                break;
        }
    }
    auto self = selfAs<PlaylistOfflineViewController>();
    auto table = tableViewPlaylist.lock();
    auto collection = collectionViewPlaylistOfTopic.lock();
    // The builder creates both lists in the same place. This choice connects one as the source of
    // cells and hides the other: tiles for a topic, rows for the rest.
    if (playlistType != PlaylistType::topic) {
        if (table) {
            table->separatorColor = UIColor::clear();
            serveCells(*table, kRowIdentifier, kRowIdentifier, self);
        }
        if (collection)
            collection->setHidden(true);
    } else {
        if (collection) {
            collection->registerNib(UINib("PlaylistOfTopicCollectionViewCell"),
                                    PlaylistOfTopicCollectionViewCell::kReuseIdentifier);
            collection->setDelegate(self);
            collection->setDataSource(self);
            collection->reloadData();
        }
        if (table)
            table->setHidden(true);
    }
    // The automatic small view goes with the full screen and is turned off while a playlist is
    // being chosen.
    isHaveAutoSmallView = !isAddToPlaylistMode;
    viewPlayMp3BottomParent = viewPlayMp3Bottom;
    std::weak_ptr<PlaylistOfflineViewController> weak = self;
    // Gives a plain view a tap action. The outer lambda is used within this method, so it may
    // refer to the local `weak`; the recogniser's handler takes a copy, because it outlives the
    // method. A strong pointer there would make the screen and its own view keep each other alive.
    auto addTap = [&weak](const std::weak_ptr<UIView>& target,
                          void (PlaylistOfflineViewController::*action)()) {
        auto view = target.lock();
        if (!view)
            return;
        view->setUserInteractionEnabled(true);
        view->addGestureRecognizer(
            std::make_shared<UITapGestureRecognizer>([weak, action](UIGestureRecognizer&) {
                if (auto screen = weak.lock())
                    ((*screen).*action)();
            }));
    };
    addTap(btnCreate, &PlaylistOfflineViewController::showCreatePlaylistDialog);
    addTap(btnUpdate, &PlaylistOfflineViewController::toggleEditMode);
    // Both steps are needed. The layout takes its height from the constraint, so hiding the bar
    // alone would leave a gap of 50 above the tiles; with the constant at 0 the collection starts
    // at the top.
    if (playlistType == PlaylistType::topic) {
        if (auto bar = viewCreate.lock())
            bar->setHidden(true);
        if (auto height = heightContraintViewCreate.lock())
            height->setConstant(0);
    }
    configureBackButton();
    // Called once the list has its data source, so an offline load, which finishes inside this
    // call, can show its rows at once.
    reloadPlaylists(true);
    // Set before the menu is told to mark its active row. A topic leaves the value as it was.
    if (playlistType == PlaylistType::offline)
        menuValue = "playlist_offline";
    else if (playlistType == PlaylistType::online)
        menuValue = "playlist_online";
    // While choosing a playlist, the screen underneath still owns the menu's marked row.
    if (!isAddToPlaylistMode) {
        if (auto app = AppDelegate::shared(); app && app->leftViewController)
            app->leftViewController->setActiveMenu();
    }
    // The delegate brings in the two scroll callbacks near the end of this class, which turn a
    // pull on the table into a reload.
    if (isShowRefeshLayout && table) {
        table->addSubview(refreshControl);
        table->setDelegate(self);
    }
    // The constraint constants changed above take effect in viewDidLayoutSubviews, so a layout
    // pass is asked for.
    view()->setNeedsLayout();
}

void PlaylistOfflineViewController::viewDidAppear(bool animated) {
    PlaylistOfflineViewControllerBase::viewDidAppear(animated);
    // The popup has no mini player, so the slot's height is brought to 0 to give its space to the
    // list. The constraint is found by its identifier because the slot may carry others.
    if (isAddToPlaylistMode) {
        if (auto slot = viewPlayMp3BottomParent.lock()) {
            for (const auto& constraint : slot->constraints()) {
                if (constraint->identifier() == kMiniPlayerHeightConstraint) {
                    constraint->setConstant(0);
                    break;
                }
            }
        }
        // Leaves before the drawer's gesture is added, so a swipe inside the popup does not pull
        // the side menu.
        return;
    }
    if (auto drawer = SideDrawer::sideMenuController(*this); drawer && drawer->panGesture())
        view()->addGestureRecognizer(drawer->panGesture());
}

// The bar's height and the close control's width follow their constraints; the list fills the rest.
void PlaylistOfflineViewController::viewDidLayoutSubviews() {
    PlaylistOfflineViewControllerBase::viewDidLayoutSubviews();
    auto bar = viewCreate.lock();
    auto back = btnBack.lock();
    if (!bar)
        return;
    // A fallback for when the height constraint is gone: 0 for a hidden bar, otherwise the usual
    // 50. While the constraint exists, its constant wins.
    const CGFloat barHeight = bar->isHidden() ? 0 : kBarHeight;
    auto height = heightContraintViewCreate.lock();
    const CGFloat shownHeight = height ? height->constant() : barHeight;
    CGRect frame = bar->frame();
    frame.size.height = shownHeight;
    bar->setFrame(frame);
    CGFloat backWidth = 0;
    if (back) {
        auto width = btnBackWidthConstraint.lock();
        CGRect backFrame = back->frame();
        // The create control starts where the close control ends: at 73 while choosing a playlist,
        // and at the left edge otherwise.
        backWidth = width ? width->constant() : 0;
        backFrame.size.width = backWidth;
        back->setFrame(backFrame);
    }
    if (auto create = btnCreate.lock()) {
        CGRect createFrame = create->frame();
        createFrame.origin.x = backWidth;
        create->setFrame(createFrame);
    }
    auto content = bar->superview();
    if (!content)
        return;
    // Taken from the bar's parent, in whose coordinates the lists are placed. With 617 of height
    // and a bar of 50, the list starts at 50 and is 567 high; the maximum with 0 keeps a very low
    // parent from giving a negative height.
    const CGRect bounds = content->bounds();
    const CGRect listFrame{0, shownHeight, bounds.size.width,
                           std::max<CGFloat>(0, bounds.size.height - shownHeight)};
    if (auto table = tableViewPlaylist.lock())
        table->setFrame(listFrame);
    if (auto collection = collectionViewPlaylistOfTopic.lock())
        collection->setFrame(listFrame);
}

// --- Loading ------------------------------------------------------------------------------------------

void PlaylistOfflineViewController::reloadPlaylists(bool showLoading) {
    // Emptied before the new list is known. A view may still ask for an old row during an online
    // load, which is why the lookups go through playlistAt.
    playlistArrayEntity.clear();
    if (playlistType == PlaylistType::offline) {
        // Outdates any online reply still on its way, so it cannot overwrite the list read here.
        ++reloadGeneration_;
        playlistArrayEntity = PlaylistService::shared()->listWithCounts();
        showCount();
        if (auto table = tableViewPlaylist.lock())
            table->reloadData();
        // The database answers within this call, so the refresh control stops here; the online
        // path stops it in endLoading.
        refreshControl->endRefreshing();
        return;
    }
    loadOnlinePlaylists(showLoading);
}

// Hides the control and also closes up its width, because a hidden view would still push the
// create control 73 to the right.
void PlaylistOfflineViewController::configureBackButton() {
    if (auto back = btnBack.lock())
        back->setHidden(!isAddToPlaylistMode);
    if (auto width = btnBackWidthConstraint.lock())
        width->setConstant(isAddToPlaylistMode ? kBackWidth : 0);
}

// Loads the user's own playlists, which need a session, or those of a topic, which are requested
// without that check. An offline list leaves through the last branch.
void PlaylistOfflineViewController::loadOnlinePlaylists(bool showLoading) {
    std::string url;
    if (playlistType == PlaylistType::online) {
        if (!hasSession()) {
            // Uses the app's overlay because the pop below takes this screen away, and a message
            // in its own view would go with it.
            showToastAsItCloses(kSignInToListText);
            if (auto navigation = rootNavigationController())
                navigation->popViewController(true);
            return;
        }
        url = ConstantsJson::userPlaylistsUrl(GlobalEntity::currentUserId());
    } else if (playlistType == PlaylistType::topic) {
        url = ConstantsJson::topicPlaylistsUrl(themeId);
    } else {
        return;
    }
    // A pull passes false here: its refresh control is already turning, so a second sign of
    // loading is not needed.
    if (showLoading)
        UIViewControllerExtension::showLoadingToast(*this);
    // Each load takes the next number and its reply must still hold the newest one. If load 1
    // answers after load 2 has started, 1 no longer equals 2 and the late list is dropped.
    const uint64_t generation = ++reloadGeneration_;
    auto& service = PlaylistOnlineService::shared();
    auto task = playlistType == PlaylistType::online ? service.loadUserPlaylists(url)
                                                     : service.loadTopicPlaylists(url);
    std::weak_ptr<PlaylistOfflineViewController> weak = selfAs<PlaylistOfflineViewController>();
    task.continueWith([weak, generation](const Tasks::Task<PlaylistList>& reply) {
        auto self = weak.lock();
        if (!self)
            return;
        // Comes before the checks, so failed and outdated replies also clear the loading signs.
        self->endLoading();
        // A slower reply of an earlier reload must not replace the latest one's list.
        if (generation != self->reloadGeneration_ || !reply.isSucceeded())
            return;
        // Emptied again on arrival, so the reply replaces the contents whatever was put there
        // while it was under way.
        self->playlistArrayEntity.clear();
        for (const auto& playlist : reply.result()) {
            // Null entries are left out, which keeps the shown count equal to the playlists that
            // can be opened.
            if (!playlist)
                continue;
            playlist->isPlaylistOnline = true;
            self->playlistArrayEntity.push_back(playlist);
        }
        self->showCount();
        // Reloads the list that viewDidLoad left visible for this type.
        if (self->playlistType == PlaylistType::topic) {
            if (auto collection = self->collectionViewPlaylistOfTopic.lock())
                collection->reloadData();
        } else if (auto table = self->tableViewPlaylist.lock()) {
            table->reloadData();
        }
    });
}

void PlaylistOfflineViewController::showCount() {
    if (auto count = lblPlaylistCount.lock())
        count->setText(std::to_string(playlistArrayEntity.size()) + " playlist");
}

void PlaylistOfflineViewController::endLoading() {
    UIViewControllerExtension::hideLoadingToast(*this);
    refreshControl->endRefreshing();
}

// Both halves are needed: a user without a session id cannot be used to build the request
// addresses.
bool PlaylistOfflineViewController::hasSession() {
    return GlobalEntity::currentUser() && !StringUtils::isBlank(GlobalEntity::currentSid());
}

// --- Create, rename, delete ---------------------------------------------------------------------------

std::shared_ptr<UIView> PlaylistOfflineViewController::dialogHost() {
    // Outside the popup, the dialog covers the whole navigation area, bars included. The popup
    // lies above that area, so it hosts the dialog itself; the same view also serves when there is
    // no navigation controller.
    if (!isAddToPlaylistMode) {
        if (auto navigation = rootNavigationController())
            return navigation->view();
    }
    return view();
}

// For messages read while this screen stays open. If no overlay has been made yet, one is created
// over this view.
void PlaylistOfflineViewController::showToast(const std::string& text) {
    auto overlay = processView ? processView : std::make_shared<ProcessView>(view());
    overlay->showMessage(text, false, 0, 2);
}

// For messages shown just before the screen is popped: the app's overlay does not depend on this
// view.
void PlaylistOfflineViewController::showToastAsItCloses(const std::string& text) {
    if (auto overlay = appOverlay())
        overlay->showMessage(text, false, 0, 2);
}

// The dialog answers later, so everything after it runs in the continuation, which holds the
// screen weakly. An online name goes to the server, an offline one into the database, and a topic
// accepts neither.
void PlaylistOfflineViewController::showCreatePlaylistDialog() {
    std::weak_ptr<PlaylistOfflineViewController> weak = selfAs<PlaylistOfflineViewController>();
    DialogBoxHelper::showInput(dialogHost(), "Thêm Playlist", "Nhập tên playlist", "", kNameMaxLength)
        .continueWith([weak](const Tasks::Task<std::shared_ptr<DialogBoxHelper>>& answer) {
            auto self = weak.lock();
            // A closed screen, a failed dialog, an empty answer and a dialog not confirmed all end
            // here without a message.
            if (!self || !answer.isSucceeded() || !answer.result() || !answer.result()->isResult)
                return;
            // The dialog hands back the entered text in the member that also carries its initial
            // value.
            const std::string name = answer.result()->initValue;
            if (Libs::isEmpty(name)) {
                self->showToast(kBlankNameText);
                return;
            }
            if (self->playlistType == PlaylistType::online) {
                self->saveOnlinePlaylist(false, nullptr, name);
                return;
            }
            if (self->playlistType != PlaylistType::offline)
                return;
            // Trimmed before the lookup as well as the insert, so " Rock " is recognised as the
            // existing "Rock" and the stored name has no outer spaces.
            const std::string trimmed{StringUtils::trimmed(name)};
            auto service = PlaylistService::shared();
            if (service->nameExists(trimmed)) {
                self->showToast(kNameTakenText);
                return;
            }
            const auto rowId = service->insert(trimmed);
            // A missing row id counts as 0, so both no id and an id that is not positive are
            // reported as a failed insert.
            if (rowId.value_or(0) > 0)
                self->reloadPlaylists(true);
            else
                self->showToast(kInsertFailedText);
        });
}

// Creates or renames, depending on isEdit. The playlist is used for renaming alone, so creation
// passes null; a rename without one stops quietly after the session check.
void PlaylistOfflineViewController::saveOnlinePlaylist(bool isEdit,
                                                       const std::shared_ptr<PlaylistEntity>& playlist,
                                                       const std::string& title) {
    if (!hasSession()) {
        showToast(kSignInToEditText);
        return;
    }
    if (isEdit && !playlist)
        return;
    const std::string sid = GlobalEntity::currentSid();
    const std::string url =
        isEdit ? ConstantsJson::renamePlaylistUrl(sid, playlist->playlistId, PlaylistTitle{title})
               : ConstantsJson::createPlaylistUrl(sid, PlaylistTitle{title});
    sendCommand(url, false);
}

void PlaylistOfflineViewController::deleteOnlinePlaylist(const std::shared_ptr<PlaylistEntity>& playlist,
                                                         const std::optional<IndexPath>&) {
    if (!hasSession()) {
        showToast(kSignInToEditText);
        return;
    }
    // Ids below 1 are refused before an address is built from them. The index path is not needed,
    // as success reloads the whole list.
    if (!playlist || playlist->playlistId < 1)
        return;
    sendCommand(ConstantsJson::deletePlaylistUrl(GlobalEntity::currentSid(), playlist->playlistId), true);
}

// Shared by create, rename and delete. The list changes through a fresh load after success, so it
// shows what the server holds; after a failure it stays as it was.
void PlaylistOfflineViewController::sendCommand(const std::string& url, bool isDelete) {
    UIViewControllerExtension::showLoadingToast(*this);
    auto& service = PlaylistOnlineService::shared();
    auto task = isDelete ? service.deletePlaylist(url) : service.savePlaylist(url);
    std::weak_ptr<PlaylistOfflineViewController> weak = selfAs<PlaylistOfflineViewController>();
    task.continueWith([weak](const Tasks::Task<Json>& done) {
        auto self = weak.lock();
        if (!self)
            return;
        // Hidden before the reload, which puts up a loading toast of its own. In the opposite
        // order this call would take that one down.
        UIViewControllerExtension::hideLoadingToast(*self);
        if (done.isSucceeded())
            self->reloadPlaylists(true);
    });
}

// Flips what a tap on a row does: with edit mode on, didSelectRowAt opens the removal popup
// instead of the playlist. The rows are reloaded so they are configured anew, and creating is
// hidden until editing ends.
void PlaylistOfflineViewController::toggleEditMode() {
    isEditMode = !isEditMode;
    if (auto table = tableViewPlaylist.lock())
        table->reloadData();
    if (auto caption = lblEditMode.lock())
        caption->setText(isEditMode ? kEditOnText : kEditOffText);
    if (auto create = btnCreate.lock())
        create->setHidden(isEditMode);
}

void PlaylistOfflineViewController::btnBackTouchUpInside(UIButton&) {
    if (isAddToPlaylistMode)
        dismiss(true);
}

// Called back by the detail screen that didSelectRowAt pushes. An unsuccessful result leaves the
// list alone and saves a load.
void PlaylistOfflineViewController::onReturnResult(bool isSuccess) {
    if (isSuccess)
        reloadPlaylists(true);
}

// --- Playing ------------------------------------------------------------------------------------------

void PlaylistOfflineViewController::playPlaylist(const std::shared_ptr<PlaylistEntity>& playlist) {
    // Offline playlists are not played from here; a tap on one opens its detail screen.
    if (!playlist || playlistType == PlaylistType::offline)
        return;
    if (playlistType == PlaylistType::topic) {
        // A topic's reply carries both the song to start with and the list around it. If either
        // the data or that first song is missing, nothing is played.
        playReply(ServiceHttpClient::post(ConstantsJson::topicPlaylistSongsUrl(playlist->playlistUrl)).task,
                  [](PlaylistOfflineViewController& self, const std::string& text) {
                      auto entity = JsonMapper::map<PlaylistDetailEntity>(text);
                      if (!entity || !entity->data || !entity->data->music)
                          return;
                      self.playSong(entity->data->music, ListentType::clickItemHavePlaylist,
                                    entity->data->playlist, true, true);
                  });
        return;
    }
    GlobalEntity::currentSid();  // refreshes the profile before the ids are read
    auto user = GlobalEntity::currentUser();
    // Without a user both ids stay empty and fall into the sign-in branch below, so no request
    // goes out with blank ids.
    const std::string userId = user ? user->id : "";
    const std::string sid = user ? user->sid() : "";
    if (StringUtils::isBlank(userId) || StringUtils::isBlank(sid)) {
        showToastAsItCloses(kSignInToPlayText);
        if (auto navigation = rootNavigationController())
            navigation->popViewController(true);
        return;
    }
    playReply(
        ServiceHttpClient::get(ConstantsJson::userPlaylistSongsToPlayUrl(playlist->playlistId, sid)).task,
        [](PlaylistOfflineViewController& self, const std::string& text) {
            auto songs = JsonMapper::mapList<SongEntity>(text);
            // This reply is a bare list, so its first song starts and the whole list becomes the
            // queue. An unreadable or empty list, or a null first entry, plays nothing.
            if (songs && !songs->empty() && songs->front())
                self.playSong(songs->front(), ListentType::clickItemHavePlaylist, *songs, true, true);
        });
}

// The shared frame for both play requests: toast on, wait, toast off, then hand the text to
// `play`.
void PlaylistOfflineViewController::playReply(
    const Tasks::Task<std::string>& request,
    std::function<void(PlaylistOfflineViewController&, const std::string&)> play) {
    UIViewControllerExtension::showLoadingToast(*this);
    std::weak_ptr<PlaylistOfflineViewController> weak = selfAs<PlaylistOfflineViewController>();
    // `play` is moved into the continuation because the reply comes after this method has
    // returned. It is given the screen as an argument, so callers need not capture it and cannot
    // keep it alive by accident.
    request.continueWith([weak, play = std::move(play)](const Tasks::Task<std::string>& reply) {
        auto self = weak.lock();
        if (!self)
            return;
        UIViewControllerExtension::hideLoadingToast(*self);
        if (reply.isSucceeded())
            play(*self, reply.result());
    });
}

// --- Rows and tiles -----------------------------------------------------------------------------------

std::shared_ptr<PlaylistEntity> PlaylistOfflineViewController::playlistAt(long index) const {
    // The one bounds check for rows and tiles. With three playlists, 0 to 2 are found, while -1
    // and 3 give null; the sign is tested first, so the cast sees no negative number.
    if (index < 0 || static_cast<std::size_t>(index) >= playlistArrayEntity.size())
        return nullptr;
    return playlistArrayEntity[static_cast<std::size_t>(index)];
}

long PlaylistOfflineViewController::numberOfRowsInSection(UITableView&, long) {
    return static_cast<long>(playlistArrayEntity.size());
}

std::shared_ptr<UITableViewCell> PlaylistOfflineViewController::cellForRowAt(UITableView& table,
                                                                             const IndexPath& indexPath) {
    auto playlist = playlistAt(indexPath.row);
    // A row asked for after the list has been emptied gets a blank cell.
    if (!playlist)
        return make<UITableViewCell>();
    auto cell = table.dequeueReusableCell(kRowIdentifier, indexPath);
    if (auto row = std::dynamic_pointer_cast<PlaylistOfflineTableViewCell>(cell)) {
        // Set again on each use, since a reused row may come from an earlier pass. The reference
        // to the screen is given before configure runs.
        row->parentViewController = selfAs<PlaylistOfflineViewController>();
        row->configure(indexPath, playlist);
    }
    return cell;
}

// The modes are tested in order: choosing a playlist wins over editing, and editing over opening
// the detail screen.
void PlaylistOfflineViewController::didSelectRowAt(UITableView&, const IndexPath& indexPath) {
    auto playlist = playlistAt(indexPath.row);
    if (!playlist)
        return;
    if (isAddToPlaylistMode) {
        // The choice is reported before the popup starts to close, while this screen and its
        // handler are certain to exist.
        if (onChoosePlaylistHandler)
            onChoosePlaylistHandler(playlist);
        dismiss(true);
        return;
    }
    std::weak_ptr<PlaylistOfflineViewController> weak = selfAs<PlaylistOfflineViewController>();
    if (isEditMode) {
        auto popup = make<PopupRemoveMultipleSongViewController>();
        popup->songPageDevice = SongPageDevice::playlist;
        popup->playlistE = playlist;
        // The popup keeps this handler, so it holds the screen weakly. Once the popup reports
        // completion, the list is loaded again.
        popup->onAddSongToPlaylistCompleteHandler = [weak](ListentType) {
            if (auto self = weak.lock())
                self->reloadPlaylists(true);
        };
        popup->presenterPlayerMp3Hidden->presentViewController(selfAs<UIViewController>(), popup, true);
        return;
    }
    auto detail = make<DetailPlaylistViewController>(playlist, PlaylistType::offline);
    // Makes this screen the receiver of onReturnResult, so a change made in the detail screen can
    // refresh the list.
    detail->onViewControllerReturnResultProtocol = selfAs<PlaylistOfflineViewController>();
    if (auto navigation = rootNavigationController())
        navigation->pushViewController(detail, true);
}

long PlaylistOfflineViewController::numberOfItemsInSection(UICollectionView&, long) {
    return static_cast<long>(playlistArrayEntity.size());
}

std::shared_ptr<UICollectionViewCell> PlaylistOfflineViewController::cellForItemAt(
    UICollectionView& collection, const IndexPath& indexPath) {
    // Dequeued before the playlist is looked up, because a collection view expects a dequeued cell
    // even for an index that is no longer valid; such a tile is returned unconfigured.
    auto cell =
        collection.dequeueReusableCell(PlaylistOfTopicCollectionViewCell::kReuseIdentifier, indexPath);
    auto playlist = playlistAt(indexPath.item());
    if (auto tile = std::dynamic_pointer_cast<PlaylistOfTopicCollectionViewCell>(cell); tile && playlist)
        tile->configure(indexPath, playlist);
    return cell;
}

std::optional<CGSize> PlaylistOfflineViewController::sizeForItemAt(UICollectionView&, const IndexPath&) {
    return cgSizeAlbum;
}

// A tile plays its playlist straight away, whereas a table row opens or edits it.
void PlaylistOfflineViewController::didSelectItemAt(UICollectionView&, const IndexPath& indexPath) {
    if (auto playlist = playlistAt(indexPath.item()))
        playPlaylist(playlist);
}

// The first half of a pull: the release is passed on together with the refresh control. The reload
// waits for the scrolling to settle, below.
void PlaylistOfflineViewController::scrollViewDidEndDragging(UIScrollView& scrollView, bool) {
    PullToRefresh::dragEnded(scrollView, *refreshControl);
}

void PlaylistOfflineViewController::scrollViewDidEndDecelerating(UIScrollView& scrollView) {
    // Reloads when the helper says a pull is due, without the loading toast because the refresh
    // control is already showing.
    if (PullToRefresh::settled(scrollView, *refreshControl))
        reloadPlaylists(false);
}

// --- Interface file -----------------------------------------------------------------------------------

void PlaylistOfflineViewController::registerInterfaceFile() {
    // Builds the bar and both lists, then connects them if there is a screen; with null the tree
    // is still returned. The frames are starting values that viewDidLayoutSubviews replaces for
    // the bar's height and the lists.
    UINib::registerOwned<PlaylistOfflineViewController>(
        [](const std::shared_ptr<PlaylistOfflineViewController>& screen) {
            const CGFloat width = UIScreen::main().bounds().size.width;
            auto content = make<UIView>(CGRect{0, 0, width, 617});
            content->setBackgroundColor(UIColor::white());

            auto bar = make<UIView>(CGRect{0, 0, width, kBarHeight});
            bar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
            bar->setBackgroundColor(ConstantsColor::tabBarBackground());
            auto back = make<UIButton>(CGRect{0, 0, kBackWidth, kBarHeight});
            // Template rendering drops the picture's own colours, so the tint set on the next line
            // decides how it looks.
            back->setImage(
                UIImage::named("ic_header_back")->withRenderingMode(UIImageRenderingMode::alwaysTemplate));
            back->setTintColor(RowViews::titleColour());
            // Clipping makes the zero width work: without it the arrow would still be drawn
            // outside a button narrowed to nothing.
            back->setClipsToBounds(true);
            auto create = make<UIView>(CGRect{kBackWidth, 0, 150, kBarHeight});
            auto plus = make<UIImageView>(CGRect{12, 13, 24, 24});
            plus->setImage(UIImage::named("img_play_plus"));
            auto createTitle = RowViews::label({42, 14, 108, 22}, 15, RowViews::titleColour());
            createTitle->setText("Tạo playlist");
            create->addSubview(plus);
            create->addSubview(createTitle);
            // Placed from the right edge, and the flexible left margin keeps it there. For a width
            // of 375 the count spans 165 to 265 and the edit control 275 to 375, so they stay 10
            // apart.
            auto count = RowViews::label({width - 210, 14, 100, 22}, 14, RowViews::secondaryColour());
            count->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
            count->setTextAlignment(NSTextAlignment::right);
            auto update = make<UIView>(CGRect{width - 100, 0, 100, kBarHeight});
            update->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
            auto editCaption = RowViews::label({8, 14, 84, 22}, 15, ConstantsColor::primary());
            editCaption->setTextAlignment(NSTextAlignment::center);
            editCaption->setText(kEditOffText);
            update->addSubview(editCaption);
            bar->addSubview(back);
            bar->addSubview(create);
            bar->addSubview(count);
            bar->addSubview(update);

            // The table and the collection start with the same frame, as one of them is hidden in
            // viewDidLoad.
            auto table = make<UITableView>(CGRect{0, kBarHeight, width, 617 - kBarHeight});
            table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
            table->setBackgroundColor(UIColor::white());
            table->setRowHeight(kRowHeight);
            auto layout = std::make_shared<UICollectionViewFlowLayout>();
            layout->setMinimumInteritemSpacing(10);
            layout->setMinimumLineSpacing(16);
            layout->setSectionInset({16, 16, 16, 16});
            auto collection = make<UICollectionView>(CGRect{0, kBarHeight, width, 617 - kBarHeight}, layout);
            collection->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                            UIViewAutoresizingFlexibleHeight);
            collection->setBackgroundColor(UIColor::white());
            collection->setAlwaysBounceVertical(true);
            content->addSubview(bar);
            content->addSubview(table);
            content->addSubview(collection);

            // This constraint and the next one act as stored numbers: other methods change their
            // constants, and viewDidLayoutSubviews turns them into frames.
            auto barHeight = bar->heightAnchor().constraint(kBarHeight);
            bar->addConstraint(barHeight);
            // Starts closed, although the button's frame is 73 wide; configureBackButton opens it
            // when a playlist is being chosen.
            auto backWidth = back->widthAnchor().constraint(0);
            back->addConstraint(backWidth);
            auto views = BaseViewController::layOutOverMiniPlayerSlot(content);
            if (screen) {
                screen->viewPlayMp3Bottom = views.slot;
                for (const auto& constraint : views.slot->constraints())
                    screen->viewPlayMp3BottomHeightConstraint = constraint;
                screen->viewCreate = bar;
                screen->heightContraintViewCreate = barHeight;
                screen->btnBack = back;
                screen->btnBackWidthConstraint = backWidth;
                screen->btnCreate = create;
                screen->btnUpdate = update;
                screen->lblEditMode = editCaption;
                screen->lblPlaylistCount = count;
                screen->tableViewPlaylist = table;
                screen->collectionViewPlaylistOfTopic = collection;
                // The close control is a button and takes its action here. The create and edit
                // controls are plain views, so viewDidLoad gives them tap recognisers instead.
                back->addTarget(screen, &PlaylistOfflineViewController::btnBackTouchUpInside,
                                UIControlEventTouchUpInside);
            }
            return views.root;
        });
}

}  // namespace lvt
