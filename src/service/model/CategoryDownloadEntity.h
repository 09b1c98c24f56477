#pragma once
// The most downloaded songs of a category with their total as text.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/Mappable.h"
#include "service/model/SongEntity.h"

namespace lvt {

class CategoryDownloadEntity : public Mappable {
  public:
    std::optional<std::string> downloadTotal;
    SongList listDownLoad;

    void mapping(const Json& object) override;
};

}  // namespace lvt
