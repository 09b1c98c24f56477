#pragma once
// What the pop-up of a stored video asks of its opener.

#include <memory>

#include "service/model/SongEntity.h"

namespace lvt {

class OnEventPopupVideoOfflineProtocol {
  public:
    virtual ~OnEventPopupVideoOfflineProtocol() = default;
    virtual void removeVideo(const std::shared_ptr<SongEntity>& song) = 0;
};

}  // namespace lvt
