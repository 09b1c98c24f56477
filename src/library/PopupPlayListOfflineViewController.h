#pragma once
// An empty pop-up: a plain white view from its interface file and nothing else.

#include <string>

#include "uikit/UIViewController.h"

namespace lvt {

class PopupPlayListOfflineViewController : public UIKit::UIViewController {
  public:
    static constexpr UIKit::CGFloat kHeight = 156;

    PopupPlayListOfflineViewController();

    static void registerInterfaceFile();
};

}  // namespace lvt
