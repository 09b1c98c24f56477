#pragma once
// The addresses of the ad descriptions.

#include <optional>
#include <string>
#include <vector>

#include "service/Mappable.h"

namespace lvt {

class AdsData : public Mappable {
  public:
    std::optional<std::vector<std::string>> links;

    void mapping(const Json& object) override;
};

}  // namespace lvt
