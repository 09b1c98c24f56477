#pragma once
// The new songs of a category with their total as text.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/Mappable.h"
#include "service/model/SongEntity.h"

namespace lvt {

class CategoryNewEntity : public Mappable {
  public:
    std::optional<std::string> newTotal;
    SongList listNew;

    void mapping(const Json& object) override;
};

}  // namespace lvt
