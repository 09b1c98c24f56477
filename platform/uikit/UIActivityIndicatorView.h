#pragma once
// A spinner: state only. With hidesWhenStopped (the default) it is hidden while stopped, so a new one is
// hidden until started.

#include <optional>
#include <string>

#include "uikit/UIDrawnProperty.h"
#include "uikit/UIView.h"

namespace UIKit {

enum class UIActivityIndicatorViewStyle { medium, large, white, whiteLarge, gray };

class UIActivityIndicatorView : public UIView {
  public:
    UIActivityIndicatorView() = default;
    explicit UIActivityIndicatorView(UIActivityIndicatorViewStyle style) : style_(style) {}
    explicit UIActivityIndicatorView(const CGRect& frame) : UIView(frame) {}
    explicit UIActivityIndicatorView(const NSCoder& coder) : UIView(coder) {}

    UIActivityIndicatorViewStyle style() const { return style_; }
    void setStyle(UIActivityIndicatorViewStyle s);
    UIDrawnProperty<std::optional<UIColor>> color{this};
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool h);
    bool isAnimating() const { return animating_; }
    void startAnimating();
    void stopAnimating();
    // Twelve spokes around the centre, fading round the circle.
    void draw(const CGRect& rect) override;
    // The bounds and the circle of the spokes, larger than the view when the view is small.
    CGRect drawnRect() const override;

    std::optional<std::string> dumpText() const override {
        return animating_ ? std::optional<std::string>("animating") : std::nullopt;
    }

  protected:
    void didInit() override;

  private:
    struct Spokes {
        CGFloat outer;
        CGFloat inner;
        CGFloat width;
    };
    Spokes spokes() const;

    UIActivityIndicatorViewStyle style_ = UIActivityIndicatorViewStyle::medium;
    bool hidesWhenStopped_ = true;
    bool animating_ = false;
};

}  // namespace UIKit
