#include "uikit/UIActivityIndicatorView.h"

namespace UIKit {

void UIActivityIndicatorView::didInit() {
    UIView::didInit();
    if (hidesWhenStopped_ && !animating_)
        setHidden(true);
}

void UIActivityIndicatorView::setHidesWhenStopped(bool h) {
    hidesWhenStopped_ = h;
    if (h && !animating_)
        setHidden(true);
}

void UIActivityIndicatorView::startAnimating() {
    animating_ = true;
    if (hidesWhenStopped_)
        setHidden(false);
}

void UIActivityIndicatorView::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_)
        setHidden(true);
}

}  // namespace UIKit
