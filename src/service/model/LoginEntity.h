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

    // The user the reply signs in: `data` when it has an id, else none (a user without an id is nobody
    // to sign in as).
    std::shared_ptr<UserEntity> user() const;

    void mapping(const Json& object) override;
};

}  // namespace lvt
