#pragma once
// One result list of a search, with the page it is.

#include <memory>
#include <vector>

#include "service/Mappable.h"
#include "service/model/SongEntity.h"

namespace lvt {

class SearchDataTab : public Mappable {
  public:
    SongList data;
    int rows = 0;
    int page = 0;
    int rowTotals = 0;

    void mapping(const Json& object) override;
};

}  // namespace lvt
