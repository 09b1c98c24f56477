#pragma once
// The signed-in user's favourite songs and videos: the one holder of the two lists for the whole app.
// It loads them from the service (one page each), sends likes and unlikes, and answers whether an item
// is a favourite. The lists live in memory only and belong to the user they were loaded for: once that
// user signs out or another user takes their place, both lists are gone (a refresh of the same user
// keeps them), and a reply that comes back for an earlier user changes nothing.
//
// Every task ends: a load with the list or cancelled; a like or unlike with the list of its kind, with
// nothing (an odd kind, a list not loaded, a reload that did not happen) or cancelled (a failed
// exchange, a reply whose HTTP status is not 2xx, a blank id or kind): a like or unlike the service
// refused changes no list.
//
//   SongLikeService::shared()->like(song).continueWith([](const auto& t) { ... });

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database/SongHistoryLoadListener.h"
#include "service/model/SongEntity.h"
#include "service/model/UserEntity.h"
#include "shell/SongLikeServiceBase.h"
#include "tasks/Task.h"

namespace lvt {

class SongLikeService : public SongLikeServiceBase,
                        public SongHistoryLoadListener,
                        public std::enable_shared_from_this<SongLikeService> {
  public:
    using SongList = std::vector<std::shared_ptr<SongEntity>>;

    static constexpr const char* kindMusic = "music";
    static constexpr const char* kindVideo = "video";
    // Posted on the main thread once the service has taken an unlike, so that a screen showing the
    // favourites shows them without it.
    static constexpr const char* kFavouritesChanged = "lvt.SongLikeService.favouritesChanged";

    // The one holder, made on first use; making it starts the video and then the music load.
    static std::shared_ptr<SongLikeService> shared();

    // Load one kind into the shared holder and hand the list to `listener` as well.
    static Tasks::Task<SongList> loadMusicFavourites(std::weak_ptr<SongHistoryLoadListener> listener);
    static Tasks::Task<SongList> loadVideoFavourites(std::weak_ptr<SongHistoryLoadListener> listener);

    // Replaces the list of `kind` ("music" or "video"); any other kind is ignored.
    void setFavourites(const SongList& songs, const std::string& kind);
    void onSongHistoryLoaded(const SongList& songs, const std::string& type) override;

    // Likes the item (its kind and key id) and reloads the list of its kind.
    Tasks::Task<std::optional<SongList>> like(const SongEntity& item) override;
    // Unlikes `id` of `kind` and takes every item with that key id off the list of the kind.
    Tasks::Task<std::optional<SongList>> unlike(const std::string& id, const std::string& kind) override;
    // Whether a non-blank id is the key id of an item of either list (songs first).
    bool isLiked(const std::optional<std::string>& id) override;

    // The lists of the current user; none until loaded.
    const std::optional<SongList>& musicLiked();
    const std::optional<SongList>& videoLiked();

  private:
    SongLikeService() = default;

    Tasks::Task<SongList> loadFavourites(const std::string& kind,
                                         std::weak_ptr<SongHistoryLoadListener> listener);
    // Drops both lists when they belong to a user who is no longer the current one.
    void forgetListsOfEarlierUser();
    std::optional<SongList>* listOfKind(const std::string& kind);

    std::optional<SongList> musicLiked_;
    std::optional<SongList> videoLiked_;
    // The current user when the lists were filled (same object, so a refresh of that user keeps them).
    std::weak_ptr<UserEntity> owner_;
};

}  // namespace lvt
