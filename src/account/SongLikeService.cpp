/*
 * Holds the current user's favourite lists and keeps them in step with the service over
 * asynchronous requests. A load, a like or an unlike sends a post, and its continuation checks
 * that the holder still exists and that the exchange succeeded before touching a list. A like
 * finishes by loading its kind again, while an unlike edits the list in memory and posts a
 * notification. Whatever reads or fills the lists first drops those of another user, by comparing
 * the current user with the remembered owner.
 */
#include "account/SongLikeService.h"

#include <algorithm>
#include <utility>

#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/ProcessReset.h"
#include "service/ConstantsJson.h"
#include "service/GlobalEntity.h"
#include "service/JsonMapper.h"
#include "service/ServiceHttpClient.h"
#include "service/StringUtils.h"
#include "service/model/SongLikeEntity.h"

namespace lvt {

namespace {

// Returned by reference, so that shared() and the reset callback work on the same pointer.
std::shared_ptr<SongLikeService>& sharedSlot() {
    static std::shared_ptr<SongLikeService> instance;
    return instance;
}

// Whether `sender` (the current user when a request went out) is still the current user.
bool stillCurrent(const std::weak_ptr<UserEntity>& sender) {
    // Compares objects, not ids: another UserEntity object counts as another user even if its
    // fields match.
    return GlobalEntity::currentUser() == sender.lock();
}

}  // namespace

std::shared_ptr<SongLikeService> SongLikeService::shared() {
    auto& slot = sharedSlot();
    if (!slot) {
        // The callback empties the slot, and the next shared() then builds a new holder and loads
        // again.
        Foundation::ProcessReset::add("account.SongLikeService", [] { sharedSlot().reset(); });
        // The slot must own the object before the loads start, because loadFavourites takes
        // weak_from_this(), which is empty until a shared_ptr owns the object.
        slot = std::shared_ptr<SongLikeService>(new SongLikeService());
        slot->loadFavourites(kindVideo, slot);
        slot->loadFavourites(kindMusic, slot);
    }
    return slot;
}

Tasks::Task<SongLikeService::SongList> SongLikeService::loadMusicFavourites(
    std::weak_ptr<SongHistoryLoadListener> listener) {
    // If this is the first use while signed in, three loads go out: video and music from shared(),
    // then this one, the only one that reports to `listener`.
    return shared()->loadFavourites(kindMusic, std::move(listener));
}

Tasks::Task<SongLikeService::SongList> SongLikeService::loadVideoFavourites(
    std::weak_ptr<SongHistoryLoadListener> listener) {
    return shared()->loadFavourites(kindVideo, std::move(listener));
}

Tasks::Task<SongLikeService::SongList> SongLikeService::loadFavourites(
    const std::string& kind, std::weak_ptr<SongHistoryLoadListener> listener) {
    const std::string sid = GlobalEntity::currentSid();
    auto user = GlobalEntity::currentUser();
    // Without a user or a session id no request is sent.
    if (!user || StringUtils::isBlank(sid))
        return Tasks::Task<SongList>::cancelledTask();
    Tasks::TaskCompletionSource<SongList> source;
    // Weak references keep a pending request from prolonging the life of the holder or the user;
    // the continuation locks them again.
    std::weak_ptr<SongLikeService> weakSelf = weak_from_this();
    std::weak_ptr<UserEntity> sender = user;
    ServiceHttpClient::post(ConstantsJson::userFavouritesUrl(kind, sid, GlobalEntity::currentUserId()))
        .task.continueWith(
            [source, weakSelf, sender, listener, kind](const Tasks::Task<std::string>& reply) mutable {
                auto self = weakSelf.lock();
                if (!self || !reply.isSucceeded() || !stillCurrent(sender)) {
                    source.trySetCancelled();
                    return;
                }
                const auto entity = JsonMapper::map<SongLikeEntity>(reply.result());
                // Null when the reply can't be mapped or has no data. That cancels the task below
                // and leaves the stored list as it was.
                const auto page = !entity || !entity->data ? nullptr
                                  : kind == kindMusic      ? entity->data->musicFavourite
                                                           : entity->data->videoFavourite;
                if (!page) {
                    source.trySetCancelled();
                    return;
                }
                SongList songs;
                for (const auto& entry : page->data) {
                    // A null entry, or one without an item of this kind, is skipped: three entries
                    // with one null give two songs.
                    auto item = !entry ? nullptr : kind == kindMusic ? entry->music : entry->video;
                    if (item)
                        songs.push_back(std::move(item));
                }
                // Stored before the listener is told, so a listener that asks isLiked() already
                // gets the new answer.
                self->setFavourites(songs, kind);
                // When the holder is its own listener the call is skipped, since it would only
                // store the same list again.
                if (auto receiver = listener.lock(); receiver && receiver != self)
                    receiver->onSongHistoryLoaded(songs, kind);
                // Moved last, as the two calls above still read `songs`.
                source.trySetResult(std::move(songs));
            });
    return source.task();
}

void SongLikeService::forgetListsOfEarlierUser() {
    if (!musicLiked_ && !videoLiked_)
        return;
    auto current = GlobalEntity::currentUser();
    // The null test matters: with nobody signed in, an expired owner_ also locks to null, and the
    // two would compare equal and keep the lists.
    if (!current || current != owner_.lock()) {
        musicLiked_.reset();
        videoLiked_.reset();
    }
}

// Two levels of absence: a null pointer means an unknown kind, an empty optional means a list not
// loaded yet.
std::optional<SongLikeService::SongList>* SongLikeService::listOfKind(const std::string& kind) {
    if (kind == kindMusic)
        return &musicLiked_;
    if (kind == kindVideo)
        return &videoLiked_;
    return nullptr;
}

void SongLikeService::setFavourites(const SongList& songs, const std::string& kind) {
    auto* list = listOfKind(kind);
    if (!list)
        return;
    // Must run before owner_ changes. If A's videos are held when B's music arrives, both lists go
    // first; otherwise A's videos would pass to B along with the new owner.
    forgetListsOfEarlierUser();
    *list = songs;
    owner_ = GlobalEntity::currentUser();
}

void SongLikeService::onSongHistoryLoaded(const SongList& songs, const std::string& type) {
    setFavourites(songs, type);
}

Tasks::Task<std::optional<SongLikeService::SongList>> SongLikeService::like(const SongEntity& item) {
    // Copied out, because the continuation may run after `item` is gone.
    const std::string kind = item.kindText();
    const std::string url = ConstantsJson::favouriteUrl(item.keyId(), GlobalEntity::currentSid(), kind, true);
    Tasks::TaskCompletionSource<std::optional<SongList>> source;
    std::weak_ptr<SongLikeService> weakSelf = weak_from_this();
    ServiceHttpClient::postAction(url).task.continueWith([source, weakSelf, kind](
                                                             const Tasks::Task<std::string>& reply) mutable {
        auto self = weakSelf.lock();
        if (!self || !reply.isSucceeded()) {
            source.trySetCancelled();
            return;
        }
        // The like has already been sent here; an unknown kind merely has no list to reload.
        if (!self->listOfKind(kind)) {
            source.trySetResult(std::nullopt);
            return;
        }
        // The returned task ends only when this reload does. A failed reload gives nothing rather
        // than a cancelled task, since the like itself went through.
        self->loadFavourites(kind, self).continueWith([source](const Tasks::Task<SongList>& reload) mutable {
            source.trySetResult(reload.isSucceeded() ? std::optional(reload.result()) : std::nullopt);
        });
    });
    return source.task();
}

Tasks::Task<std::optional<SongLikeService::SongList>> SongLikeService::unlike(const std::string& id,
                                                                              const std::string& kind) {
    if (StringUtils::isBlank(id) || StringUtils::isBlank(kind))
        return Tasks::Task<std::optional<SongList>>::cancelledTask();
    const std::string url = ConstantsJson::favouriteUrl(id, GlobalEntity::currentSid(), kind, false);
    Tasks::TaskCompletionSource<std::optional<SongList>> source;
    std::weak_ptr<SongLikeService> weakSelf = weak_from_this();
    std::weak_ptr<UserEntity> sender = GlobalEntity::currentUser();
    ServiceHttpClient::postAction(url).task.continueWith(
        [source, weakSelf, sender, id, kind](const Tasks::Task<std::string>& reply) mutable {
            auto self = weakSelf.lock();
            if (!self || !reply.isSucceeded()) {
                source.trySetCancelled();
                return;
            }
            Foundation::Log::info("account", reply.result());
            // Runs before the list is looked at, so that an earlier user's list counts as not
            // loaded.
            self->forgetListsOfEarlierUser();
            auto* list = self->listOfKind(kind);
            // In these cases nothing is removed and no notification is posted.
            if (!list || !*list || !stillCurrent(sender)) {
                source.trySetResult(std::nullopt);
                return;
            }
            std::erase_if(**list, [&](const auto& song) { return song && song->keyId() == id; });
            // Posted after the removal, so a screen that reads the list in response no longer
            // finds the item.
            Foundation::NotificationCenter::defaultCenter().post(kFavouritesChanged);
            source.trySetResult(*list);
        });
    return source.task();
}

bool SongLikeService::isLiked(const std::optional<std::string>& id) {
    if (!id || StringUtils::isBlank(*id))
        return false;
    forgetListsOfEarlierUser();
    // A list not loaded yet is passed over, so the answer is false until a load has finished.
    for (const auto* list : {&musicLiked_, &videoLiked_})
        if (*list && std::any_of((*list)->begin(), (*list)->end(),
                                 [&](const auto& song) { return song && song->keyId() == *id; }))
            return true;
    return false;
}

// The reference points at the member itself, so later loads, unlikes or a change of user show
// through it; copy the list to keep it.
const std::optional<SongLikeService::SongList>& SongLikeService::musicLiked() {
    forgetListsOfEarlierUser();
    return musicLiked_;
}

const std::optional<SongLikeService::SongList>& SongLikeService::videoLiked() {
    forgetListsOfEarlierUser();
    return videoLiked_;
}

}  // namespace lvt
