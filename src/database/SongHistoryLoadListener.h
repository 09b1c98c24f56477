#pragma once
// A receiver of one kind of song list loaded from the service (the listening history, the favourites).

#include <memory>
#include <string>
#include <vector>

#include "service/model/SongEntity.h"

namespace lvt {

class SongHistoryLoadListener {
  public:
    virtual ~SongHistoryLoadListener() = default;
    // The songs of kind `type` ("music" or "video"), in the service's order.
    virtual void onSongHistoryLoaded(const std::vector<std::shared_ptr<SongEntity>>& songs,
                                     const std::string& type) = 0;
};

}  // namespace lvt
