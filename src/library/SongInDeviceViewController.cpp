/*
 * Builds the two-page library screen and carries out adding and removing for its lists.
 * viewDidLoad makes one TabSongViewController per page, hands both to the pager and, for
 * favourites, starts listening for changes. songPageDevice must be set before that, since the
 * pages copy it then, and it later decides which service a removal goes to. Additions and removals
 * finish in reloadPage, so the page shows what its list holds afterwards. Closures that outlast a
 * call hold the screen weakly and do nothing once it is gone.
 */
#include "library/SongInDeviceViewController.h"

#include "account/PlaylistOfflineViewController.h"
#include "account/SongLikeService.h"
#include "browse/TabSongViewController.h"
#include "database/OfflineSongService.h"
#include "database/PlaylistDetailService.h"
#include "database/SongHistoryService.h"
#include "service/StringUtils.h"
#include "shell/AppDelegate.h"
#include "shell/ConstantsLayoutId.h"
#include "shell/InterfaceFiles.h"
#include "shell/LeftMenuViewController.h"
#include "ui/DialogBoxHelper.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

namespace {

using LayoutId = ConstantsLayoutId::LayoutId;

// The menu key and the analytics screen name of each page the screen opens on.
struct DevicePageNames {
    SongPageDevice page;
    const char* menuKey;
    const char* screenName;
};

// Pages absent from this table have no names: the lookup gives null, menuKey and screenName turn
// that into an empty string, and viewDidLoad then leaves the menu value alone and sends no screen
// view.
constexpr DevicePageNames kDevicePageNames[] = {
    {SongPageDevice::offline, "music_device", "Màn hình nhạc trong máy"},
    {SongPageDevice::history, "music_listening", "Màn hình bài hát vừa nghe"},
    {SongPageDevice::like, "music_like", "Màn hình bài hát yêu thích"},
};

const DevicePageNames* devicePageNames(SongPageDevice page) {
    for (const auto& names : kDevicePageNames)
        if (names.page == page)
            return &names;
    return nullptr;
}

}  // namespace

// The two pop-up presenters are const, made once with the height of the pop-up each one shows.
SongInDeviceViewController::SongInDeviceViewController()
    : presenterPopupDetailMp3Offline(Presenter::bottomSheet(PopupDetailMp3OfflineViewController::kHeight)),
      presenterPopupDetailVideoOffline(
          Presenter::bottomSheet(PopupDetailVideoOfflineViewController::kHeight)) {
    InterfaceFiles::registerMissing<SongInDeviceViewController>();
}

std::string SongInDeviceViewController::menuKey(SongPageDevice page) {
    const auto* names = devicePageNames(page);
    return names ? names->menuKey : "";
}

std::string SongInDeviceViewController::screenName(SongPageDevice page) {
    const auto* names = devicePageNames(page);
    return names ? names->screenName : "";
}

void SongInDeviceViewController::viewDidLoad() {
    SongInDeviceViewControllerBase::viewDidLoad();
    setupBackHeader(false);
    // The pager has to exist before the screen appears, as viewDidAppear returns early without it.
    setupPages();
    isHaveAutoSmallView = true;
    onRefeshDataProtocol = selfAs<SongInDeviceViewController>();
    viewPlayMp3BottomParent = viewPlayMp3Bottom;
    observeFavourites();
    if (const auto key = menuKey(songPageDevice); !key.empty())
        menuValue = key;
    if (const auto name = screenName(songPageDevice); !name.empty() && appDelegate.lock())
        sendScreenView(name);
    if (auto app = AppDelegate::shared(); app && app->leftViewController)
        app->leftViewController->setActiveMenu();
}

void SongInDeviceViewController::setupPages() {
    tabList = {std::make_shared<TabEntity>("Bài hát", "home", 0, "", ""),
               std::make_shared<TabEntity>("Video", "topic", 1, "", "")};
    tabViewController.clear();
    auto self = selfAs<SongInDeviceViewController>();
    // Each index selects the tab entry and must match the push order, because reloadPage and
    // removeConfirmed address songs as 0 and videos as 1.
    const std::pair<std::size_t, ListentType> pages[] = {{0, ListentType::clickItemMp3},
                                                         {1, ListentType::clickItemVideoSingle}};
    for (const auto& [index, type] : pages) {
        auto page = make<TabSongViewController>(self, tabList[index],
                                                LayoutId::SONG_TYPE_OFFLINE_TABLEVIEW_CELL, type);
        page->isShowRefeshLayout = true;
        // Set before the page reaches the pager, so the page knows which list it shows by the time
        // its view is asked for.
        page->songPageDevice = songPageDevice;
        tabViewController.push_back(page);
    }
    parentPlaylistTabViewController =
        make<ParentPlaylistTabViewController>(tabList, tabViewController, false);
    parentPlaylistTabViewController->songPageDevice = songPageDevice;
    parentPlaylistTabViewController->parenViewController = self;
    // Child controllers follow the UIKit order: addChild first, then the view goes into the
    // holder, and didMoveToParent comes last.
    addChild(parentPlaylistTabViewController);
    if (auto holder = mainView.lock()) {
        auto pagerView = parentPlaylistTabViewController->view();
        holder->addSubview(pagerView);
        // The frame fits the pager to the holder as it is now, and the mask keeps it fitted when
        // the holder's size changes.
        pagerView->setFrame(holder->bounds());
        pagerView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    }
    parentPlaylistTabViewController->didMoveToParent(self);
}

void SongInDeviceViewController::viewDidAppear(bool animated) {
    SongInDeviceViewControllerBase::viewDidAppear(animated);
    if (!parentPlaylistTabViewController)
        return;
    // With two pages the pager goes to 0, 1 and back to 0, without animation. This runs on each
    // appearance, so the page the user had left in front is not kept.
    for (std::size_t i = 0; i < tabViewController.size(); ++i)
        parentPlaylistTabViewController->moveToViewController(static_cast<int>(i), false);
    parentPlaylistTabViewController->moveToViewController(0, false);
}

void SongInDeviceViewController::onRefeshData() {
    reloadPage(0);
    reloadPage(1);
    // The two lists are paired by position. The loop stops at the shorter one, since a page may
    // have no entry in listOnloadDataFinishProtocol, and an entry whose page is gone is skipped.
    for (std::size_t i = 0; i < tabViewController.size() && i < listOnloadDataFinishProtocol.size(); ++i)
        if (auto page = listOnloadDataFinishProtocol[i].lock())
            page->endRefreshing();
}

void SongInDeviceViewController::reloadPage(std::size_t position) {
    // A position past the end is ignored, so a reload asked for before setupPages has made the
    // pages does nothing.
    if (position >= tabViewController.size())
        return;
    if (auto page = std::dynamic_pointer_cast<TabSongViewController>(tabViewController[position]))
        page->loadData();
}

void SongInDeviceViewController::showToast(const std::string& text, double seconds) {
    // The screen's own overlay is used when there is one; otherwise a new one is made over the
    // screen's view for this message.
    auto overlay = processView ? processView : std::make_shared<ProcessView>(view());
    overlay->showMessage(text, false, 0, seconds);
}

void SongInDeviceViewController::observeFavourites() {
    if (songPageDevice != SongPageDevice::like)
        return;
    // A strong pointer in the observer would keep the screen alive through its own registration,
    // which favouritesObservers_ holds.
    std::weak_ptr<SongInDeviceViewController> weak = selfAs<SongInDeviceViewController>();
    favouritesObservers_.add(Foundation::NotificationCenter::defaultCenter().addObserver(
        SongLikeService::kFavouritesChanged, nullptr, [weak](const auto&) {
            if (auto self = weak.lock()) {
                self->reloadPage(0);
                self->reloadPage(1);
            }
        }));
}

// --- Adding to a playlist -----------------------------------------------------------------------------

void SongInDeviceViewController::addToPlaylist(const std::shared_ptr<SongEntity>& song) {
    if (!song)
        return;
    auto chooser = make<PlaylistOfflineViewController>();
    chooser->isAddToPlaylistMode = true;
    std::weak_ptr<SongInDeviceViewController> weak = selfAs<SongInDeviceViewController>();
    // The chooser stores this closure, which owns the song, so the song is still there when the
    // user picks a playlist.
    chooser->onChoosePlaylistHandler = [weak, song](const std::shared_ptr<PlaylistEntity>& playlist) {
        if (auto self = weak.lock())
            self->addChosenSong(playlist, song);
    };
    if (!popupDetailMp3OfflineViewController)
        return;
    // The chooser is presented only in the completion, once the song's pop-up has left the screen,
    // as a controller cannot present a second one while the first is still up. The closure owns
    // the chooser and so keeps it alive until then.
    popupDetailMp3OfflineViewController->dismiss(false, [weak, chooser] {
        if (auto self = weak.lock())
            chooser->presenterPlaylist->presentViewController(self, chooser, true);
    });
}

void SongInDeviceViewController::addChosenSong(const std::shared_ptr<PlaylistEntity>& playlist,
                                               const std::shared_ptr<SongEntity>& song) {
    if (!playlist || !song || songPageDevice == SongPageDevice::history ||
        songPageDevice == SongPageDevice::like)
        return;
    auto links = PlaylistDetailService::shared();
    // The check comes before the insert, so a song already linked to the playlist gets the notice
    // and no second link.
    if (links->contains(song->id, playlist->id)) {
        showToast(kAlreadyInPlaylistText, 2);
        return;
    }
    // A song without a numeric id cannot be linked: nothing is written and nothing claimed.
    const auto songId = StringUtils::parseInt64(StringUtils::trimmed(song->id));
    if (!songId)
        return;
    // The page reloads whatever the insert returns, but success is told only when it gave a row
    // id.
    const auto rowId = links->insert(playlist->id, songId);
    reloadPage(0);
    if (rowId)
        showToast(kAddedText, 3);
}

// --- Removing -----------------------------------------------------------------------------------------

void SongInDeviceViewController::removeSong(const std::shared_ptr<SongEntity>& song) {
    confirmRemoval(song, false);
}

void SongInDeviceViewController::removeVideo(const std::shared_ptr<SongEntity>& song) {
    confirmRemoval(song, true);
}

void SongInDeviceViewController::confirmRemoval(const std::shared_ptr<SongEntity>& song, bool isVideo) {
    if (!song)
        return;
    // The dialog goes over the root navigation controller's view when there is one, otherwise over
    // this screen's own.
    auto navigation = rootNavigationController();
    auto host = navigation ? navigation->view() : view();
    std::string question = kRemoveVideoQuestion;
    if (!isVideo) {
        // Removing from history or favourites touches that list alone. On the other pages the
        // question also warns that the song leaves every playlist; a video gets its plain question
        // on any page.
        const bool ownList =
            songPageDevice == SongPageDevice::history || songPageDevice == SongPageDevice::like;
        // The dialog's lines are HTML: a line break shows only as <br>.
        question = ownList ? kRemoveSongQuestion : kRemoveSongQuestion + "<br> " + kRemoveEverywhereNote;
    }
    std::weak_ptr<SongInDeviceViewController> weak = selfAs<SongInDeviceViewController>();
    DialogBoxHelper::showConfirmation(host, question)
        .continueWith([weak, song, isVideo](const Tasks::Task<bool>& answer) {
            auto self = weak.lock();
            // A cancelled or failed dialog removes nothing.
            if (self && answer.isSucceeded() && answer.result())
                self->removeConfirmed(song, isVideo);
        });
}

void SongInDeviceViewController::removeConfirmed(const std::shared_ptr<SongEntity>& song, bool isVideo) {
    const std::size_t page = isVideo ? 1 : 0;
    const std::string done = isVideo ? kVideoRemovedText : kSongRemovedText;
    if (songPageDevice == SongPageDevice::like) {
        // Success is told only once the service has taken the unlike; else that it did not.
        std::weak_ptr<SongInDeviceViewController> weak = selfAs<SongInDeviceViewController>();
        // The reply comes later, so the page index and text are captured by value. The page
        // reloads on failure too, and so shows the list as the service has it.
        SongLikeService::shared()
            ->unlike(song->keyId(), song->kindText())
            .continueWith(
                [weak, page, done](const Tasks::Task<std::optional<SongLikeService::SongList>>& task) {
                    auto self = weak.lock();
                    if (!self)
                        return;
                    self->reloadPage(page);
                    self->showToast(task.isSucceeded() ? done : SongLikeServiceBase::kFailedText, 2);
                });
        return;
    }
    if (songPageDevice == SongPageDevice::history) {
        // History entries are matched by title and artist, not by id.
        SongHistoryService::shared()->deleteSong(song->musicTitle, song->musicArtist);
        reloadPage(page);
        showToast(done, 2);
        return;
    }
    // The call returns how many songs were removed; with none, the page still reloads but no
    // success is shown.
    const auto removed =
        OfflineSongService::shared()->deleteSong(StringUtils::parseInt64(StringUtils::trimmed(song->id)));
    reloadPage(page);
    if (removed > 0)
        showToast(done, 2);
}

void SongInDeviceViewController::registerInterfaceFile() {
    registerOverMiniPlayerSlot(
        &SongInDeviceViewController::viewPlayMp3Bottom,
        [](const std::shared_ptr<SongInDeviceViewController>& screen) {
            auto content = make<UIView>(CGRect{0, 0, 375, 617});
            content->setBackgroundColor(UIColor::white());
            // mainView is weak, so the returned view must be kept by whoever asked for it;
            // setupPages later puts the pager inside it.
            if (screen)
                screen->mainView = content;
            return content;
        });
}

}  // namespace lvt
