/*
 * Fetches lists of playlists and sends the commands that change them. Both list loaders go through
 * loadPlaylists and differ in the parser they pass, which fits the entity the reply is mapped to;
 * both commands go through postPlaylistCommand. The two shared helpers create a completion source,
 * return its task at once and settle it from the request's continuation.
 */
#include "service/PlaylistOnlineService.h"

#include <nlohmann/json.hpp>

#include "service/FlexHttpRequest.h"
#include "service/JsonMapper.h"
#include "service/ServiceHttpClient.h"
#include "service/model/ListPlayListEntity.h"
#include "service/model/ListUserPlayList.h"

namespace lvt {

PlaylistOnlineService& PlaylistOnlineService::shared() {
    static PlaylistOnlineService service;
    return service;
}

Tasks::Task<PlaylistList> PlaylistOnlineService::loadUserPlaylists(const std::string& url) const {
    return loadPlaylists(
        url,
        [](const std::string& text) -> std::optional<PlaylistList> {
            auto reply = JsonMapper::map<ListUserPlayList>(text);
            return reply ? std::optional(reply->data) : std::nullopt;
        });
}

Tasks::Task<PlaylistList> PlaylistOnlineService::loadTopicPlaylists(const std::string& url) const {
    return loadPlaylists(
        url,
        [](const std::string& text) -> std::optional<PlaylistList> {
            auto reply = JsonMapper::map<ListPlayListEntity>(text);
            if (!reply)
                return std::nullopt;
            // A mapped reply without data counts as an empty list, while none is kept for text
            // that did not map.
            return reply->data ? reply->data->playlist : PlaylistList{};
        });
}

Tasks::Task<Json> PlaylistOnlineService::savePlaylist(const std::string& url) const {
    return postPlaylistCommand(url);
}

Tasks::Task<Json> PlaylistOnlineService::deletePlaylist(const std::string& url) const {
    return postPlaylistCommand(url);
}

Tasks::Task<PlaylistList> PlaylistOnlineService::loadPlaylists(
    const std::string& url, std::function<std::optional<PlaylistList>(const std::string&)> parser) {
    Tasks::TaskCompletionSource<PlaylistList> result;
    // The parser is moved into the continuation because it may run after this function has
    // returned.
    ServiceHttpClient::get(url).task.continueWith(
        [result, parser = std::move(parser)](const Tasks::Task<std::string>& reply) mutable {
            if (!reply.isSucceeded()) {
                result.trySetCancelled();
                return;
            }
            // The test is on the optional, not on the list's length, so an empty list is a result
            // and none becomes the error.
            if (auto list = parser(reply.result()))
                result.trySetResult(std::move(*list));
            else
                result.trySetError(ServiceHttpClient::unreadableReplyError());
        });
    return result.task();
}

Tasks::Task<Json> PlaylistOnlineService::postPlaylistCommand(const std::string& url) {
    Tasks::TaskCompletionSource<Json> result;
    // copyOutcomeOf passes on success, failure or cancellation, so unlike a list load, a failed
    // command keeps its error.
    FlexHttpRequest()
        .post(url, Json::object(), FlexHttpRequest::defaultTimeout)
        .continueWith([result](const Tasks::Task<Json>& reply) mutable { result.copyOutcomeOf(reply); });
    return result.task();
}

}  // namespace lvt
