#pragma once
// The first screen and the bottom of the root navigation stack: the main pager under the home header,
// with the mini-player slot at the bottom. Its interface file (registered by registerInterfaceFile)
// connects mainView, which hosts the pager, and the slot viewPlayMp3Bottom with its height constraint.

#include <memory>

#include "shell/BaseViewController.h"

namespace lvt {

class MainViewController : public BaseViewController {
  public:
    static inline const std::string kScreenName = "Màn hình trang chủ";

    using BaseViewController::BaseViewController;
    std::string className() const override { return "MainViewController"; }

    std::weak_ptr<UIKit::UIView> viewPlayMp3Bottom;
    std::weak_ptr<UIKit::UIView> mainView;

    void viewDidLoad() override;

    static void registerInterfaceFile();
};

}  // namespace lvt
