#include "uikit/UIImageView.h"

namespace UIKit {

UIImageView::UIImageView(std::shared_ptr<UIImage> image)
    : UIView(image ? CGRect{{0, 0}, image->size()} : CGRect{}), image_(std::move(image)) {}

void UIImageView::didInit() {
    UIView::didInit();
    setUserInteractionEnabled(false);
}

void UIImageView::setImage(std::shared_ptr<UIImage> image) {
    image_ = std::move(image);
    setNeedsDisplay();
}

CGSize UIImageView::intrinsicContentSize() const {
    if (!image_)
        return {UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric};
    return image_->size();
}

std::optional<std::string> UIImageView::dumpText() const {
    if (image_ && !image_->name().empty())
        return "image " + image_->name();
    return std::nullopt;
}

}  // namespace UIKit
