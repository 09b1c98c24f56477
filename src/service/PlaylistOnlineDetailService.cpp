/*
 * Loads a playlist's songs with a GET and sends playlist edits as POST commands. loadSongs maps
 * the reply text in a continuation that settles its own completion source; the two commands hand
 * their URL to PlaylistOnlineService::postPlaylistCommand and share its outcomes.
 */
#include "service/PlaylistOnlineDetailService.h"

#include "service/JsonMapper.h"
#include "service/PlaylistOnlineService.h"
#include "service/ServiceHttpClient.h"
#include "service/model/UserPlaylistEntity.h"

namespace lvt {

PlaylistOnlineDetailService& PlaylistOnlineDetailService::shared() {
    static PlaylistOnlineDetailService service;
    return service;
}

Tasks::Task<SongList> PlaylistOnlineDetailService::loadSongs(const std::string& url) const {
    Tasks::TaskCompletionSource<SongList> result;
    ServiceHttpClient::get(url).task.continueWith([result](const Tasks::Task<std::string>& reply) mutable {
        if (!reply.isSucceeded()) {
            // A failed request ends cancelled too, so its error does not reach the caller.
            result.trySetCancelled();
            return;
        }
        auto entity = JsonMapper::map<UserPlaylistEntity>(reply.result());
        if (!entity) {
            result.trySetError(ServiceHttpClient::unreadableReplyError());
            return;
        }
        // A missing data object is a success with an empty list, unlike a text that does not map.
        result.trySetResult(entity->data ? entity->data->songs : SongList{});
    });
    return result.task();
}

Tasks::Task<Json> PlaylistOnlineDetailService::addMusic(const std::string& url) const {
    return PlaylistOnlineService::postPlaylistCommand(url);
}

Tasks::Task<Json> PlaylistOnlineDetailService::editPlaylist(const std::string& url) const {
    return PlaylistOnlineService::postPlaylistCommand(url);
}

}  // namespace lvt
