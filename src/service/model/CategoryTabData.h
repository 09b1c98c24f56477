#pragma once
// One song list of a category page.

#include <memory>
#include <optional>
#include <vector>

#include "service/Mappable.h"
#include "service/model/SongEntity.h"

namespace lvt {

class CategoryTabData : public Mappable {
  public:
    std::optional<SongList> data;

    void mapping(const Json& object) override;
};

}  // namespace lvt
