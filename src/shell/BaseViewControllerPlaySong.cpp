// The base screen's play-song flow: from a tapped song, album or artist to the shared player.

#include "database/SongHistoryService.h"
#include "foundation/Log.h"
#include "network/URLError.h"
#include "service/ConstantsJson.h"
#include "service/GlobalEntity.h"
#include "service/JsonMapper.h"
#include "service/model/PlaylistDetailEntity.h"
#include "shell/BaseViewController.h"
#include "shell/Libs.h"
#include "shell/PlayerMp3ViewControllerBase.h"
#include "shell/UIViewControllerExtension.h"

namespace lvt {

namespace {

// Written into songGroup of the suggestions that onPlaySongReply appends to a single-song queue;
// tracks already in the queue keep their own group.
constexpr const char* kSameSingerGroup = "Cùng ca sĩ";

}  // namespace

bool BaseViewController::isNoConnectionError(const Foundation::NSError& error) {
    // Error codes mean something only within their domain, so the domain is compared first. A
    // timeout in the URL domain also gives false, because only the three codes below count.
    if (error.domain != Foundation::NSURLErrorDomain)
        return false;
    return error.code == Foundation::NSURLErrorNotConnectedToInternet ||
           error.code == Foundation::NSURLErrorNetworkConnectionLost ||
           error.code == Foundation::NSURLErrorCannotConnectToHost;
}

// The first matching route wins: album, artist key, online song, then local song. An album entry
// passed with an artist key therefore takes the album route. Album and online songs continue in a
// reply handler, while a local song reaches startSong before this returns.
void BaseViewController::playSong(const std::shared_ptr<SongEntity>& song, ListentType listentType,
                                  const std::optional<SongList>& songList, bool presentPlayer,
                                  bool rebuildShuffle, const std::optional<std::string>& artistKey) {
    setPlaybackStarted(true);
    if (!song)
        return;
    // The reply callbacks hold the screen weakly, so a pending request does not keep it alive and
    // a reply arriving after it is gone is dropped.
    std::weak_ptr<BaseViewController> weak = selfAs<BaseViewController>();
    auto player = sharedPlayerMp3();

    if (song->isAlbum) {
        // Never cancelled by a later play: it is not kept in requestPlaySong.
        ServiceHttpClient::post(ConstantsJson::albumSongsUrl(song->coverId))
            .task.continueWith([weak, presentPlayer, rebuildShuffle](const Tasks::Task<std::string>& task) {
                if (auto self = weak.lock())
                    self->onPlayAlbumReply(task, presentPlayer, rebuildShuffle);
            });
        return;
    }

    // The dereference below relies on isEmpty being true for a missing key. On this route the
    // player gets only the key and the song; listentType, songList and both flags are not used.
    if (!Libs::isEmpty(artistKey)) {
        if (!player)
            return;
        player->loadArtistSongs(*artistKey, song);
        if (!player->isShowPlayerMp3)
            this->presentPlayer();
        return;
    }

    if (song->isOnline) {
        // Cancelling the previous request keeps a slow reply for an earlier song from replacing
        // the one tapped last.
        if (requestPlaySong)
            requestPlaySong->cancel();
        if (!player || !player->isShowPlayer)
            UIViewControllerExtension::showLoadingToast(*this);
        auto request = ServiceHttpClient::post(ConstantsJson::listenInfoUrl(song->musicId, "music"));
        request.task.continueWith([weak, listentType, songList, presentPlayer,
                                   rebuildShuffle](const Tasks::Task<std::string>& task) {
            if (auto self = weak.lock())
                self->onPlaySongReply(task, listentType, songList, presentPlayer, rebuildShuffle);
        });
        requestPlaySong = request;
        return;
    }

    if (!player)
        return;
    // A local song needs no request, so it is wrapped in the same entity a listen reply would
    // give, and startSong can treat both alike. Without a songList the player keeps its current
    // tracks.
    auto local = std::make_shared<SongListenEntity>();
    local->data->music = song;
    player->songListenEntity = local;
    if (songList)
        player->setTrackList(*songList, ListentType::clickItemHavePlaylist);
    startSong(false, presentPlayer, rebuildShuffle);
}

void BaseViewController::onPlayAlbumReply(const Tasks::Task<std::string>& task, bool presentPlayer,
                                          bool rebuildShuffle) {
    if (!task.isSucceeded())
        return;
    auto reply = JsonMapper::map<PlaylistDetailEntity>(task.result());
    if (!reply || !reply->data || !reply->data->music || !reply->data->playlist)
        return;
    // Goes back through playSong without an artist key. If the reply's song is online, a second
    // request follows for its listen information, with the album's playlist carried along as
    // songList.
    playSong(reply->data->music, ListentType::clickItemHavePlaylist, reply->data->playlist, presentPlayer,
             rebuildShuffle);
}

void BaseViewController::onPlaySongReply(const Tasks::Task<std::string>& task, ListentType listentType,
                                         const std::optional<SongList>& songList, bool presentPlayer,
                                         bool rebuildShuffle) {
    // Comes before the success check so that the loading toast also goes on failure.
    UIViewControllerExtension::hideLoadingToast(*this);
    if (!task.isSucceeded()) {
        // A cancellation (a newer play, the action sheet) or another transport failure.
        if (auto error = task.error(); error && isNoConnectionError(*error))
            UIViewControllerExtension::showNoInternetToast(*this);
        return;
    }
    auto reply = JsonMapper::map<SongListenEntity>(task.result());
    // Without a song there is nothing to play: the player keeps what it has.
    if (!reply || !reply->data || !reply->data->music)
        return;
    auto player = sharedPlayerMp3();
    if (!player)
        return;
    const auto& data = *reply->data;
    player->resetArtistProfile(data.music->keyId());
    player->songListenEntity = reply;

    // Decides where the queue comes from: the caller's list, the reply's suggestions, or the
    // player's own suggestion queue. Other types leave the track list as it is and still play.
    switch (listentType) {
        case ListentType::clickItemHavePlaylist:
            if (songList)
                player->setTrackList(*songList, ListentType::clickItemHavePlaylist);
            player->markPlayingTrack();
            break;
        case ListentType::clickItemPlaylist:
            player->refreshPlayingTrack();
            if (data._sugessgion)
                player->setTrackList(*data._sugessgion, ListentType::clickItemPlaylist);
            break;
        case ListentType::clickItemSingle: {
            player->loadSuggestionQueue();
            SongList queue = player->track_list;
            // The reply's suggestions only fill in when the player's queue has at most one track.
            // With 1 track and 3 suggestions the new queue has 4; with 5 tracks the suggestions
            // are ignored.
            if (queue.size() <= 1 && data._sugessgion) {
                for (const auto& suggestion : *data._sugessgion) {
                    suggestion->songGroup = kSameSingerGroup;
                    queue.push_back(suggestion);
                }
            }
            player->setTrackList(queue, ListentType::clickItemSingle);
            break;
        }
        default:
            break;
    }
    player->listentType = listentType;
    startSong(true, presentPlayer, rebuildShuffle);
}

// Online and local songs both end here, after the caller has set the player's songListenEntity and
// any new track list; without a song in that entity nothing happens.
void BaseViewController::startSong(bool online, bool presentPlayer, bool rebuildShuffle) {
    auto player = sharedPlayerMp3();
    if (!player || !player->songListenEntity || !player->songListenEntity->data ||
        !player->songListenEntity->data->music)
        return;
    updateMiniPlayerVisibility();
    auto song = player->songListenEntity->data->music;
    // Set before the history insert, so the song handed to the history already carries the right
    // origin.
    song->isOnline = online;
    if (GlobalEntity::isCheckSaveHistory())
        SongHistoryService::shared()->insert(*song);
    player->playCurrent();
    if (presentPlayer)
        this->presentPlayer();
    // Must follow the callers' setTrackList, since an order built earlier would not cover the new
    // queue.
    if (rebuildShuffle)
        player->buildShuffleOrder();
}

}  // namespace lvt
