/*
 * Declares the reply with the user's playlists, a base reply plus shared playlist entries.
 */
#pragma once
// The user's online playlists.

#include <memory>
#include <vector>

#include "service/model/BaseEntity.h"
#include "service/model/PlaylistEntity.h"

namespace lvt {

class ListUserPlayList : public BaseEntity {
  public:
    // Empty before any mapping, never null.
    std::vector<std::shared_ptr<PlaylistEntity>> data;

    void mapping(const Json& object) override;
};

}  // namespace lvt
