#pragma once
// The charts, keyed by their chart-category key as decimal text ("3", ...).

#include <map>
#include <memory>
#include <string>

#include "service/Mappable.h"
#include "service/model/TopEntityDataData.h"

namespace lvt {

class TopEntityData : public Mappable {
  public:
    std::map<std::string, std::shared_ptr<TopEntityDataData>> dataBxh;
    std::string titleBxh;

    void mapping(const Json& object) override;
};

}  // namespace lvt
