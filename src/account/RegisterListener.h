#pragma once
// Who submits the registration form.

namespace lvt {

class RegisterListener {
  public:
    virtual ~RegisterListener() = default;
    virtual void sendRegister() = 0;
};

}  // namespace lvt
