#pragma once
// The share sheet: presented with its items; tests read the items and the source view and complete it
// as a person would (choose an activity or cancel). Completing dismisses the sheet and then calls the
// completion handler.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "uikit/UIViewController.h"

namespace UIKit {

// Where a sheet shown as a popover points (recorded).
struct UIPopoverPresentationController {
    std::weak_ptr<UIView> sourceView;
    CGRect sourceRect;
};

class UIActivityViewController : public UIViewController {
  public:
    // activityType is none when the person cancelled.
    using CompletionHandler =
        std::function<void(const std::optional<std::string>& activityType, bool completed)>;

    UIActivityViewController(std::vector<std::string> activityItems,
                             std::vector<std::string> applicationActivities = {})
        : items_(std::move(activityItems)), applicationActivities_(std::move(applicationActivities)) {}

    const std::vector<std::string>& activityItems() const { return items_; }
    const std::vector<std::string>& applicationActivities() const { return applicationActivities_; }
    std::vector<std::string> excludedActivityTypes;
    CompletionHandler completionWithItemsHandler;
    UIPopoverPresentationController& popoverPresentationController() { return popover_; }

    // Chooses an activity (none: cancel). Returns false when the sheet is not presented.
    bool simulateCompletion(const std::optional<std::string>& activityType);

  private:
    std::vector<std::string> items_;
    std::vector<std::string> applicationActivities_;
    UIPopoverPresentationController popover_;
};

}  // namespace UIKit
