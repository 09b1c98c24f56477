#pragma once
// The shell's view of the charts screen: the left menu makes it through ShellFactory and pushes it.

#include "shell/BaseViewController.h"

namespace lvt {

class BXHViewControllerBase : public BaseViewController {
  public:
    using BaseViewController::BaseViewController;
};

}  // namespace lvt
