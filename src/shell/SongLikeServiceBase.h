#pragma once
// The shell's view of the favourites holder: every screen makes sure the one holder exists, which starts
// loading the signed-in user's favourites; the player likes, unlikes and asks through it. Without a
// holder of its own a screen sees nothing liked, and a like or unlike ends cancelled. A like or unlike
// that fails (cancelled or faulted) changed nothing on the service.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/model/SongEntity.h"
#include "tasks/Task.h"

namespace lvt {

class SongLikeServiceBase {
  public:
    using LikedList = std::vector<std::shared_ptr<SongEntity>>;
    // What a screen says when a like or unlike ended without the service taking it.
    static constexpr const char* kFailedText = "Có lỗi xảy ra, xin vui lòng thử lại.";
    virtual ~SongLikeServiceBase() = default;

    virtual Tasks::Task<std::optional<LikedList>> like(const SongEntity&) { return cancelled(); }
    virtual Tasks::Task<std::optional<LikedList>> unlike(const std::string&, const std::string&) {
        return cancelled();
    }
    virtual bool isLiked(const std::optional<std::string>&) { return false; }

  private:
    static Tasks::Task<std::optional<LikedList>> cancelled() {
        Tasks::TaskCompletionSource<std::optional<LikedList>> source;
        source.cancel();
        return source.task();
    }
};

}  // namespace lvt
