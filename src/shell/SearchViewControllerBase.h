#pragma once
// The shell's view of the instant search screen, which the home and back headers push.

#include "shell/BaseViewController.h"

namespace lvt {

class SearchViewControllerBase : public BaseViewController {
  public:
    using BaseViewController::BaseViewController;
};

}  // namespace lvt
