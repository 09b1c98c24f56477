/*
 * Completes a presented sheet by dismissing it and calling the handler from the dismissal's
 * completion.
 */
#include "uikit/UIActivityViewController.h"

namespace UIKit {

bool UIActivityViewController::simulateCompletion(const std::optional<std::string>& activityType) {
    if (!presentingViewController())
        return false;
    // The closure holds the sheet strongly, so its handler still exists when the dismissal
    // finishes.
    auto self = selfAs<UIActivityViewController>();
    dismiss(false, [self, activityType] {
        if (self->completionWithItemsHandler)
            self->completionWithItemsHandler(activityType, activityType.has_value());
    });
    return true;
}

}  // namespace UIKit
