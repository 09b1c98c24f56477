#pragma once
// The reply of the home page and of the album page. It carries its own envelope: `code` is -1 when
// the reply has none.

#include <memory>
#include <string>

#include "service/Mappable.h"
#include "service/model/HomeEntityData.h"

namespace lvt {

class HomeEntity : public Mappable {
  public:
    int code = -1;
    std::shared_ptr<HomeEntityData> data;
    std::string message;

    void mapping(const Json& object) override;
};

}  // namespace lvt
