/*
 * Turns the alert into a line of text for view dumps, and a simulated tap into a dismissal whose
 * completion runs the action's handler. The text is put together when the view loads, so it shows
 * the actions added up to then.
 */
#include "uikit/UIAlertController.h"

#include "uikit/UIScreen.h"

namespace UIKit {

namespace {

// Shows the alert's texts in view dumps.
class UIAlertView : public UIView {
  public:
    explicit UIAlertView(std::string text) : text_(std::move(text)) {}
    std::string className() const override { return "UIAlertControllerView"; }
    std::optional<std::string> dumpText() const override { return text_; }

  private:
    std::string text_;
};

}  // namespace

void UIAlertController::addAction(std::shared_ptr<UIAlertAction> action) {
    // Null actions are dropped here, which lets the loops below dereference without checking.
    if (action)
        actions_.push_back(std::move(action));
}

void UIAlertController::loadView() {
    // Title "Delete", message "Sure?" and action "OK" give "Delete / Sure? [OK]"; without a title
    // the separator goes too.
    std::string text = alertTitle_.value_or("");
    if (message_)
        text += (text.empty() ? "" : " / ") + *message_;
    for (const auto& a : actions_)
        text += " [" + a->title() + "]";
    auto view = make<UIAlertView>(text);
    view->setFrame(UIScreen::main().bounds());
    setView(view);
}

bool UIAlertController::simulateTapAction(const std::string& title) {
    if (!presentingViewController())
        return false;
    for (const auto& action : actions_) {
        // A disabled action does not end the search: a later enabled one with the same title is
        // tapped.
        if (action->title() != title || !action->isEnabled)
            continue;
        // Holds the controller until dismiss returns, as dismissing may release its other owners.
        auto keep = selfAs<UIAlertController>();
        dismiss(true, [action] {
            if (action->handler_)
                action->handler_(*action);
        });
        return true;
    }
    return false;
}

}  // namespace UIKit
