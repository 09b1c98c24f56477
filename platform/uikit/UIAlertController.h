#pragma once
// The system alert: a title, a message and actions, presented like any controller. Tests read what it
// shows and tap an action: the alert is dismissed, then the action's handler runs.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "uikit/UIViewController.h"

namespace UIKit {

enum class UIAlertControllerStyle { actionSheet, alert };
enum class UIAlertActionStyle { defaultStyle, cancel, destructive };

class UIAlertAction {
  public:
    using Handler = std::function<void(const UIAlertAction&)>;
    static std::shared_ptr<UIAlertAction> make(std::string title, UIAlertActionStyle style,
                                               Handler handler = nullptr) {
        return std::make_shared<UIAlertAction>(std::move(title), style, std::move(handler));
    }
    UIAlertAction(std::string title, UIAlertActionStyle style, Handler handler)
        : title_(std::move(title)), style_(style), handler_(std::move(handler)) {}

    const std::string& title() const { return title_; }
    UIAlertActionStyle style() const { return style_; }
    bool isEnabled = true;

  private:
    friend class UIAlertController;
    std::string title_;
    UIAlertActionStyle style_;
    Handler handler_;
};

class UIAlertController : public UIViewController {
  public:
    UIAlertController(std::optional<std::string> title, std::optional<std::string> message,
                      UIAlertControllerStyle style)
        : alertTitle_(std::move(title)), message_(std::move(message)), style_(style) {}

    const std::optional<std::string>& alertTitle() const { return alertTitle_; }
    const std::optional<std::string>& message() const { return message_; }
    UIAlertControllerStyle preferredStyle() const { return style_; }
    void addAction(std::shared_ptr<UIAlertAction> action);
    const std::vector<std::shared_ptr<UIAlertAction>>& actions() const { return actions_; }

    // Taps the first enabled action with this title. False when there is none or the alert is not
    // presented.
    bool simulateTapAction(const std::string& title);

    void loadView() override;

  private:
    std::optional<std::string> alertTitle_;
    std::optional<std::string> message_;
    UIAlertControllerStyle style_;
    std::vector<std::shared_ptr<UIAlertAction>> actions_;
};

}  // namespace UIKit
