#pragma once
// An image view: shows an image (or its highlighted image); takes no touches by default; its intrinsic
// size is the image's size in points.

#include <memory>
#include <vector>

#include "uikit/UIDrawnProperty.h"
#include "uikit/UIImage.h"
#include "uikit/UIView.h"

namespace UIKit {

class UIImageView : public UIView {
  public:
    UIImageView() = default;
    explicit UIImageView(const CGRect& frame) : UIView(frame) {}
    // Sized to the image.
    explicit UIImageView(std::shared_ptr<UIImage> image);
    explicit UIImageView(const NSCoder& coder) : UIView(coder) {}

    std::shared_ptr<UIImage> image() const { return image_; }
    virtual void setImage(std::shared_ptr<UIImage> image);
    UIDrawnProperty<std::shared_ptr<UIImage>> highlightedImage{this};
    UIDrawnProperty<bool> isHighlighted{this, false};
    std::vector<std::shared_ptr<UIImage>> animationImages;
    double animationDuration = 0;
    void startAnimating() { animating_ = true; }
    void stopAnimating() { animating_ = false; }
    bool isAnimatingImages() const { return animating_; }

    CGSize intrinsicContentSize() const override;
    CGSize sizeThatFits(CGSize) const override { return image_ ? image_->size() : CGSize{}; }
    std::optional<std::string> dumpText() const override;
    // Draws the image (the highlighted one when highlighted) placed by the content mode; a template
    // image is filled with the tint colour.
    void draw(const CGRect& rect) override;
    // The bounds and where the image falls, also past them (a centred image larger than the view).
    CGRect drawnRect() const override;
    // Where an image of `image` points goes in `bounds` under `mode`.
    static CGRect imageRect(CGSize image, const CGRect& bounds, UIViewContentMode mode);

  protected:
    void didInit() override;

  private:
    const std::shared_ptr<UIImage>& shownImage() const;

    std::shared_ptr<UIImage> image_;
    bool animating_ = false;
};

}  // namespace UIKit
