// The base screen's song pop-ups: the action sheet, the download pop-up, sharing and adding a song to a
// playlist.

#include <charconv>
#include <nlohmann/json.hpp>

#include "database/PlaylistDetailService.h"
#include "foundation/Log.h"
#include "service/ConstantsJson.h"
#include "service/GlobalEntity.h"
#include "service/JsonMapper.h"
#include "service/PlaylistOnlineDetailService.h"
#include "shell/BaseViewController.h"
#include "shell/Libs.h"
#include "shell/PlayerMp3ViewControllerBase.h"
#include "shell/PlaylistOfflineViewControllerBase.h"
#include "shell/PopupDetailViewControllerBase.h"
#include "shell/PopupDowloadViewControllerBase.h"
#include "shell/ShellFactory.h"
#include "shell/UIViewControllerExtension.h"
#include "uikit/UIActivityViewController.h"

namespace lvt {

namespace {

constexpr const char* kNoLinkText = "Không có đường dẫn website";
constexpr const char* kSignInToAddText = "Bạn phải đăng nhập mới sử dụng được chức năng này";
constexpr const char* kSignInToChooseText = "Bạn phải đăng nhập mới xử dụng được chức năng này";
constexpr const char* kAlreadyInPlaylistText = "Bài hát đã có trong playlist! xin vui lòng chọn bài khác.";
constexpr const char* kAddedText = "Thêm vào playlist thành công!";

// The whole text as a base-10 64-bit number, or none.
std::optional<int64_t> wholeNumber(const std::string& text) {
    // from_chars reads as far as the digits go, so "12ab" gives 12 with end at the "a"; comparing
    // end with the end of the text is what refuses it. Empty text, a leading space or plus sign,
    // and a value beyond 64 bits come back as none, while "-5" is accepted.
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// Whether someone is signed in with a session id (refreshing the profile first).
bool hasSession() {
    // The user is asked for first; with none, && stops there and the session id is not read.
    return GlobalEntity::currentUser() && !Libs::isEmpty(GlobalEntity::currentSid());
}

}  // namespace

// Picks the controller that a pop-up is presented from: the shared player while its flag is set,
// else this screen. byDidAppear chooses which of the player's two flags counts, isShowPlayerMp3
// for true and isShowPlayer for false.
std::shared_ptr<UIKit::UIViewController> BaseViewController::popupPresenter(bool byDidAppear) {
    auto player = sharedPlayerMp3();
    if (player && (byDidAppear ? player->isShowPlayerMp3 : player->isShowPlayer))
        return player;
    return selfAs<UIKit::UIViewController>();
}

// An offline song opens its sheet at once from what it already holds. An online song is asked for
// first, and the sheet opens from onSongDetailReply, so nothing shows when the reply cannot be
// read.
void BaseViewController::showPopupDetailSong(const std::shared_ptr<SongEntity>& song) {
    if (!song)
        return;
    if (!song->isOnline) {
        presentDetailSheet(song);
        return;
    }
    // The running requests are listed before the sheet's own is sent, so it survives.
    ServiceHttpClient::cancelAll();
    // The handler keeps the tapped song by shared_ptr, because its like and history ids are needed
    // after this call has returned.
    ServiceHttpClient::get(ConstantsJson::listenInfoUrl(song->musicId, "music"))
        .deliverTo(selfAs<BaseViewController>(),
                   [song](BaseViewController& self, const Tasks::Task<std::string>& task) {
                       self.onSongDetailReply(task, song);
                   });
}

void BaseViewController::onSongDetailReply(const Tasks::Task<std::string>& task,
                                           const std::shared_ptr<SongEntity>& song) {
    auto reply = JsonMapper::mapReply<SongListenEntity>(task);
    if (!reply)
        return;
    // Stored before the checks below, so a reply that maps but carries no song still replaces the
    // one stored earlier.
    songListenEntityDownload = reply;
    if (!reply->data || !reply->data->music)
        return;
    auto music = reply->data->music;
    // The sheet is given the song built from the reply, not the tapped one. The two ids are
    // carried over so that it still points at the same like and history entries.
    music->songLikeId = song->songLikeId;
    music->songHistoryId = song->songHistoryId;
    presentDetailSheet(music);
}

// Keeps one sheet per screen: it is made and wired to this screen on the first call, then reused
// with another song. When the factory makes none, nothing is shown and the next call tries again.
void BaseViewController::presentDetailSheet(const std::shared_ptr<SongEntity>& song) {
    if (!popupDetailViewController) {
        popupDetailViewController = ShellFactory::shared().makePopupDetail();
        if (!popupDetailViewController)
            return;
        popupDetailViewController->baseViewController = selfAs<BaseViewController>();
        popupDetailViewController->popupDetailSongProtocol =
            std::static_pointer_cast<PopupDetailSongProtocol>(selfAs<BaseViewController>());
    }
    // Set before the check for a presented sheet: one that is already up takes the new song and is
    // not presented a second time.
    popupDetailViewController->songE = song;
    if (popupDetailViewController->presentingViewController())
        return;
    presenterPopupDetail()->presentViewController(popupPresenter(true), popupDetailViewController, true);
}

// Presents from the player while that is shown, unlike presentPopupDownload, which uses this
// screen whatever the player does.
void BaseViewController::showPopupDownload(const std::shared_ptr<SongEntity>& song) {
    presentDownload(song, popupPresenter(true));
}

void BaseViewController::presentPopupDownload(const std::shared_ptr<SongEntity>& song) {
    presentDownload(song, selfAs<UIKit::UIViewController>());
}

// Shared by both download entry points, which differ just in the presenting controller. The pop-up
// is made once and kept, while its screen and song are set again on each call, also when it is
// already up.
void BaseViewController::presentDownload(const std::shared_ptr<SongEntity>& song,
                                         const std::shared_ptr<UIKit::UIViewController>& by) {
    if (!popupDowloadViewController)
        popupDowloadViewController = ShellFactory::shared().makePopupDowload();
    if (!popupDowloadViewController)
        return;
    popupDowloadViewController->baseViewController = selfAs<BaseViewController>();
    popupDowloadViewController->entity = song;
    if (popupDowloadViewController->presentingViewController())
        return;
    presenterPopupDowload()->presentViewController(by, popupDowloadViewController, true);
}

void BaseViewController::shareSong(const std::string& link) {
    auto player = sharedPlayerMp3();
    if (Libs::isEmpty(link)) {
        // The message goes on the player's view by isShowPlayer, whereas the sheet below is placed
        // by isShowPlayerMp3 through popupPresenter(true).
        auto host = player && player->isShowPlayer ? player->view() : view();
        ProcessView(host).showMessage(kNoLinkText, false, 0, 2);
        return;
    }
    auto sheet = UIKit::make<UIKit::UIActivityViewController>(std::vector<std::string>{link});
    auto presenter = popupPresenter(true);
    // On an iPad UIKit shows an activity sheet as a popover, which needs its anchor view before it
    // is presented.
    sheet->popoverPresentationController().sourceView = presenter->view();
    presenter->present(sheet, true);
}

// Opens the playlist chooser for a song and leaves the writing to addSongToPlaylist, which runs
// once a playlist is picked.
void BaseViewController::showAddToPlaylist(const std::shared_ptr<SongEntity>& song) {
    if (!song)
        return;
    auto presenter = popupPresenter(true);
    // Held by shared_ptr because the chooser's handler uses the same overlay for its messages long
    // after this call has ended.
    auto overlay = std::make_shared<ProcessView>(presenter->view());
    // An offline song passes without a session, as it goes into a playlist of the local database.
    if (song->isOnline && !hasSession()) {
        overlay->showMessage(kSignInToAddText, false, 0, 2);
        return;
    }
    auto chooser = ShellFactory::shared().makePlaylistChooser();
    if (!chooser)
        return;
    chooser->isAddToPlaylistMode = true;
    chooser->playlistType = song->isOnline ? PlaylistType::online : PlaylistType::offline;
    // The handler is stored in the chooser, so it holds this screen weakly: it does not keep the
    // screen alive, and a choice made after the screen has gone does nothing.
    std::weak_ptr<BaseViewController> weak = selfAs<BaseViewController>();
    chooser->onChoosePlaylistHandler = [weak, song,
                                        overlay](const std::shared_ptr<PlaylistEntity>& playlist) {
        if (auto self = weak.lock())
            self->addSongToPlaylist(playlist, song, overlay);
    };
    if (chooser->presenterPlaylist)
        chooser->presenterPlaylist->presentViewController(presenter, chooser, true);
    else
        presenter->present(chooser, true);
}

// Links the song to the chosen playlist: an offline one through the local database, with its
// outcome known at once, an online one through a service request answered in
// onAddToOnlinePlaylistReply.
void BaseViewController::addSongToPlaylist(const std::shared_ptr<PlaylistEntity>& playlist,
                                           const std::shared_ptr<SongEntity>& song,
                                           const std::shared_ptr<ProcessView>& overlay) {
    if (!playlist || !song || !overlay)
        return;
    if (!song->isOnline) {
        auto& service = *PlaylistDetailService::shared();
        // The lookup takes the song id as text, while the insert below needs it as a number, hence
        // the conversion between them.
        if (service.contains(song->id, playlist->id)) {
            overlay->showMessage(kAlreadyInPlaylistText, false, 0, 2);
            return;
        }
        // A song without a numeric id cannot be linked: nothing is written and nothing claimed.
        auto songId = wholeNumber(song->id);
        if (!songId)
            return;
        // The success message depends on the insert's result; a failed insert says nothing.
        if (service.insert(playlist->id, songId))
            overlay->showMessage(kAddedText, false, 0, 3);
        return;
    }
    // Checked again here, because the session can end between the chooser opening and the choice.
    if (!hasSession()) {
        overlay->showMessage(kSignInToChooseText, false, 0, 2);
        return;
    }
    auto url = ConstantsJson::addMusicToPlaylistUrl(GlobalEntity::currentSid(), playlist->playlistId,
                                                    song->musicId, song->musicArtistId, song->musicArtist);
    std::weak_ptr<BaseViewController> weak = selfAs<BaseViewController>();
    PlaylistOnlineDetailService::shared().addMusic(url).continueWith(
        [weak, overlay](const Tasks::Task<Json>& task) {
            if (auto self = weak.lock())
                self->onAddToOnlinePlaylistReply(task, overlay);
        });
}

void BaseViewController::onAddToOnlinePlaylistReply(const Tasks::Task<Json>& task,
                                                    const std::shared_ptr<ProcessView>& overlay) {
    // Comes before the checks, so the loading toast goes away for a failed request too.
    UIViewControllerExtension::hideLoadingToast(*this);
    if (!task.isSucceeded() || !overlay)
        return;
    const Json& reply = task.result();
    if (!reply.is_object())
        return;
    // The first key present decides, with "return" looked at before "error". A value that is not
    // text ends the search as well: {"return": 1, "error": "x"} shows nothing.
    for (const char* key : {"return", "error"}) {
        auto it = reply.find(key);
        if (it == reply.end())
            continue;
        if (it->is_string())
            overlay->showMessage(it->get<std::string>(), false, 0, 2);
        return;
    }
}

}  // namespace lvt
