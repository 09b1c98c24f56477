#pragma once
// The hot songs of a category with their total as text.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/Mappable.h"
#include "service/model/SongEntity.h"

namespace lvt {

class CategoryHotEntity : public Mappable {
  public:
    std::optional<std::string> hotTotal;
    SongList listHot;

    void mapping(const Json& object) override;
};

}  // namespace lvt
