/*
 * Holds the payload that ListPlayListEntity keeps in its `data`.
 */
#pragma once
// The playlists of a topic.

#include <memory>
#include <string>
#include <vector>

#include "service/Mappable.h"
#include "service/model/PlaylistEntity.h"

namespace lvt {

class ListPlayListDataEntity : public Mappable {
  public:
    // A plain vector, so an empty one cannot tell a missing list from an empty one.
    std::vector<std::shared_ptr<PlaylistEntity>> playlist;
    std::string caption;

    void mapping(const Json& object) override;
};

}  // namespace lvt
