/*
 * Gives the controller a bare UIView when its view loads.
 */
#include "avkit/AVPlayerViewController.h"

#include "uikit/UIView.h"

namespace AVKit {

void AVPlayerViewController::loadView() {
    setView(UIKit::make<UIKit::UIView>());
}

}  // namespace AVKit
