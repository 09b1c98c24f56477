#pragma once
// The parts of a category page; the screen takes the first present of `cover`, `music`, `video`.

#include <memory>

#include "service/Mappable.h"
#include "service/model/CategoryTabData.h"

namespace lvt {

class CategoryData : public Mappable {
  public:
    std::shared_ptr<CategoryTabData> music;
    std::shared_ptr<CategoryTabData> video;
    std::shared_ptr<CategoryTabData> cover;

    void mapping(const Json& object) override;
};

}  // namespace lvt
