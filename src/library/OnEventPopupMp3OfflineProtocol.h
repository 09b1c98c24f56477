#pragma once
// What the pop-up of a stored song asks of its opener.

#include <memory>

#include "service/model/SongEntity.h"

namespace lvt {

class OnEventPopupMp3OfflineProtocol {
  public:
    virtual ~OnEventPopupMp3OfflineProtocol() = default;
    virtual void addToPlaylist(const std::shared_ptr<SongEntity>& song) = 0;
    virtual void removeSong(const std::shared_ptr<SongEntity>& song) = 0;
};

}  // namespace lvt
