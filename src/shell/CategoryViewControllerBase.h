#pragma once
// The shell's view of a category screen, made for one of the fixed categories: the left menu makes it through
// ShellFactory and pushes it.

#include "shell/BaseViewController.h"

namespace lvt {

class CategoryViewControllerBase : public BaseViewController {
  public:
    using BaseViewController::BaseViewController;
};

}  // namespace lvt
