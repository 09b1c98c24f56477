#pragma once
// The start screen of signing in: a few words on what signing in brings, with the app's name in the
// accent colour, and one button in the app's gradient that replaces this screen with the sign-in screen.
// It hosts the mini player and marks the menu's sign-in row.
//
//   navigation->pushViewController(UIKit::make<LoginStartViewController>(), true);

#include <memory>
#include <string>

#include "shell/BaseViewController.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"

namespace lvt {

class LoginStartViewController : public BaseViewController {
  public:
    static inline const std::string kScreenName = "Màn hình bắt đầu đăng nhập";
    static constexpr UIKit::CGFloat kIntroduceFontSize = 14;

    LoginStartViewController();

    void viewDidLoad() override;
    // A left-to-right gradient from "#FB6B60" to "#FF2E55" under the start button's title.
    void styleStartButton();
    // Three runs in the app font at 14 points: grey, the app's name in the accent colour, grey.
    void setIntroduceText();

    // Replaces this screen with a new sign-in screen on the root navigation controller.
    void btnOpenLoginTouchUpInside(UIKit::UIButton& sender);

    static void registerInterfaceFile();

    // --- What tests reach -----------------------------------------------------------------------------
    std::shared_ptr<UIKit::UIView> miniPlayerSlot() const { return viewPlayMp3Bottom.lock(); }
    std::shared_ptr<UIKit::UIButton> startButton() const { return btnStart.lock(); }
    std::shared_ptr<UIKit::UILabel> introduceLabel() const { return lblIntroduce.lock(); }
    std::shared_ptr<UIKit::UIButton> openLoginButton() const { return btnOpenLogin.lock(); }

  private:
    std::weak_ptr<UIKit::UIView> viewPlayMp3Bottom;
    std::weak_ptr<UIKit::UIButton> btnStart;
    std::weak_ptr<UIKit::UILabel> lblIntroduce;
    // The touch area over the start button that opens the sign-in screen.
    std::weak_ptr<UIKit::UIButton> btnOpenLogin;
};

}  // namespace lvt
