#pragma once
// What every screen can do on its navigation controller's view: the loading indicator, the
// no-connection toast, and closing the keyboard of the main hierarchy. Without a navigation controller
// the toasts show nothing.

#include <memory>

#include "uikit/UIViewController.h"

namespace lvt {

struct UIViewControllerExtension {
    static constexpr double kNoInternetDuration = 3;
    static constexpr const char* kNoInternetTitle = "Thông báo";
    static constexpr const char* kNoInternetText = "Kiểm tra kết nối internet";

    // Replaces any activity indicator with a new one at the centre.
    static void showLoadingToast(const UIKit::UIViewController& controller);
    static void hideLoadingToast(const UIKit::UIViewController& controller);
    // For a screen leaving its navigation controller: hides the indicator if this screen showed it, so
    // that no indicator of a load whose screen is gone stays over the screens left (and takes their taps).
    static void hideLoadingToastOfLeaving(const UIKit::UIViewController& controller);
    // For a screen another one comes over: hides the indicator if this screen showed it, so that it
    // takes no tap of the screen over it; `showLoadingToastOfReturning` shows it again when the screen
    // is back on top with its load still on its way (no screen having hidden or shown one since).
    static void hideLoadingToastOfCovered(const UIKit::UIViewController& controller);
    static void showLoadingToastOfReturning(const UIKit::UIViewController& controller);
    // Hides every toast but the activity indicator, drops the queued ones and shows the no-connection
    // toast at the centre.
    static void showNoInternetToast(const UIKit::UIViewController& controller);
    // Ends editing, forcing, on the view of the application's root navigation controller.
    static void hideKeyboard();
};

}  // namespace lvt
