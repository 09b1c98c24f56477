#pragma once
// The reply of the sign-ins, the registration and the profile request: a success has `code` 200
// and a user in `data`.

#include <memory>

#include "service/model/BaseEntity.h"
#include "service/model/UserEntity.h"

namespace lvt {

class LoginEntity : public BaseEntity {
  public:
    std::shared_ptr<UserEntity> data;

    void mapping(const Json& object) override;
};

}  // namespace lvt
