#pragma once
// A progress bar: progress within 0 ... 1, shown by a bar subview over the track (the bounds) whose
// width is that fraction of the bounds. Its natural height is 2 points.

#include <memory>
#include <optional>
#include <string>

#include "uikit/UIDrawnProperty.h"
#include "uikit/UIView.h"

namespace UIKit {

enum class UIProgressViewStyle { defaultStyle, bar };

class UIProgressView : public UIView {
  public:
    UIProgressView() = default;
    explicit UIProgressView(const CGRect& frame) : UIView(frame) {}
    explicit UIProgressView(UIProgressViewStyle style) : style_(style) {}
    explicit UIProgressView(const NSCoder& coder) : UIView(coder) {}

    UIProgressViewStyle progressViewStyle() const { return style_; }
    float progress() const { return progress_; }
    void setProgress(float progress, bool animated = false);
    UIDrawnProperty<std::optional<UIColor>> progressTintColor{this};
    UIDrawnProperty<std::optional<UIColor>> trackTintColor{this};
    std::shared_ptr<UIView> progressBar() const { return bar_; }

    CGSize sizeThatFits(CGSize size) const override { return {size.width, 2}; }
    CGSize intrinsicContentSize() const override { return {UIViewNoIntrinsicMetric, 2}; }
    void layoutSubviews() override;
    // The track with the progress filled from the leading edge.
    void draw(const CGRect& rect) override;
    std::optional<std::string> dumpText() const override;

  protected:
    void didInit() override;

  private:
    UIProgressViewStyle style_ = UIProgressViewStyle::defaultStyle;
    float progress_ = 0;
    std::shared_ptr<UIView> bar_;
};

}  // namespace UIKit
