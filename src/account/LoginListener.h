#pragma once
// Who submits the sign-in form.

namespace lvt {

class LoginListener {
  public:
    virtual ~LoginListener() = default;
    virtual void sendLogin() = 0;
};

}  // namespace lvt
