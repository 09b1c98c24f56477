/*
 * Ties a button's title, look and behaviour together for the alert that shows it. A style comes
 * from one of the named factories, since its constructor is private, and the kind is turned into a
 * colour only when textColor is called.
 */
#pragma once
// One button of an alert: its title (shown upper-cased), the colour style of the title and what a tap
// runs.

#include <functional>
#include <memory>
#include <string>

#include "uikit/UIColor.h"

namespace lvt {

class AlertActionStyle {
  public:
    enum class Kind { custom, defaultStyle, cancel, destructive };
    static AlertActionStyle custom(UIKit::UIColor textColor) { return {Kind::custom, textColor}; }
    // Green (58, 213, 91).
    static AlertActionStyle defaultStyle() { return {Kind::defaultStyle}; }
    // Grey (151, 151, 151).
    static AlertActionStyle cancel() { return {Kind::cancel}; }
    // Red (255, 103, 100).
    static AlertActionStyle destructive() { return {Kind::destructive}; }

    Kind kind() const { return kind_; }
    UIKit::UIColor textColor() const;

  private:
    // The presets leave colour_ at its default value; textColor reads it for Kind::custom alone.
    AlertActionStyle(Kind kind, UIKit::UIColor colour = {}) : kind_(kind), colour_(colour) {}
    Kind kind_;
    UIKit::UIColor colour_;
};

class AlertAction {
  public:
    AlertAction(std::string title, AlertActionStyle style, std::function<void()> handler = nullptr)
        : title(std::move(title)), style(style), handler(std::move(handler)) {}
    static std::shared_ptr<AlertAction> create(std::string title, AlertActionStyle style,
                                               std::function<void()> handler = nullptr) {
        return std::make_shared<AlertAction>(std::move(title), style, std::move(handler));
    }

    std::string title;
    AlertActionStyle style;
    // May be empty: the alert tests it before the call, so a button without a handler still closes
    // the alert when autoDismiss is set.
    std::function<void()> handler;
};

}  // namespace lvt
