#pragma once
// A generic result: a status flag, a message and a data value of any JSON kind.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "service/Mappable.h"

namespace lvt {

class DataResultEntity : public Mappable {
  public:
    bool status = false;
    std::optional<std::string> _mess;
    std::optional<Json> data;  // kept whole; none when missing or null

    // `_mess` when it is present and not blank, else the empty text.
    std::string mess() const;
    void setMess(std::string text) { _mess = std::move(text); }

    void mapping(const Json& object) override;
};

}  // namespace lvt
