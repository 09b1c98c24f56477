#pragma once
// One toast: an optional title over a message, in a rounded box sized to its text. It takes no touch.

#include <optional>
#include <string>

#include "hud/ToastStyle.h"
#include "uikit/UILabel.h"
#include "uikit/UIView.h"

namespace HUD {

class ToastView : public UIKit::UIView {
  public:
    // Sized for a host `hostWidth` points wide.
    ToastView(std::string message, std::optional<std::string> title, ToastStyle style, double duration,
              ToastPosition position, UIKit::CGFloat hostWidth);

    const std::string& message() const { return message_; }
    const std::optional<std::string>& title() const { return title_; }
    const ToastStyle& style() const { return style_; }
    double duration() const { return duration_; }
    ToastPosition position() const { return position_; }
    const std::shared_ptr<UIKit::UILabel>& messageLabel() const { return messageLabel_; }
    const std::shared_ptr<UIKit::UILabel>& titleLabel() const { return titleLabel_; }

  protected:
    void didInit() override;

  private:
    std::string message_;
    std::optional<std::string> title_;
    ToastStyle style_;
    double duration_;
    ToastPosition position_;
    UIKit::CGFloat hostWidth_;
    std::shared_ptr<UIKit::UILabel> messageLabel_;
    std::shared_ptr<UIKit::UILabel> titleLabel_;
};

}  // namespace HUD
