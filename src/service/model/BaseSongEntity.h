#pragma once
// An empty base record.

#include "service/Mappable.h"

namespace lvt {

class BaseSongEntity : public Mappable {
  public:
    void mapping(const Json&) override {}
};

}  // namespace lvt
