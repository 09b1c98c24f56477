#pragma once
// The shell's view of the sign-in screen: pushed when a sign-in is needed, popped by the application
// delegate when a Google-account sign-in succeeds while it is the current screen.

#include "shell/BaseViewController.h"

namespace lvt {

class LoginViewControllerBase : public BaseViewController {
  public:
    using BaseViewController::BaseViewController;
};

}  // namespace lvt
