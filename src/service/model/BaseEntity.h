#pragma once
// The envelope of the service's replies: "code", "message" and "error". A reply class derives from it,
// adds one `data` field and maps it after the envelope.

#include <string>

#include "service/Mappable.h"

namespace lvt {

class BaseEntity : public Mappable {
  public:
    int code = 0;
    std::string message;
    std::string error;  // the "error" text, or the first text of an "error" list

    void mapping(const Json& object) override;
};

}  // namespace lvt
