#pragma once
// A slider. The value stays within minimumValue ... maximumValue. The track is trackRect(forBounds:)
// (default: 2 points high, centred, the full width) and the thumb thumbRect (the thumb image's size,
// else 31 x 31, centred on the value's place along the track); layout passes call both virtuals and
// place the track and thumb subviews there.
//
// A touch that begins on the thumb (within 10 points of it) drags the value by the finger's horizontal
// movement over the track's width. A continuous slider sends .valueChanged at each move and once more
// when the touch ends (the event's touch tells the phase); otherwise only at the end, when the value
// changed. Setting the value in code sends nothing.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "uikit/UIControl.h"
#include "uikit/UIDrawnProperty.h"
#include "uikit/UIImage.h"

namespace UIKit {

class UISlider : public UIControl {
  public:
    using UIControl::UIControl;

    float value() const { return value_; }
    void setValue(float value, bool animated = false);
    float minimumValue() const { return minimum_; }
    void setMinimumValue(float v);
    float maximumValue() const { return maximum_; }
    void setMaximumValue(float v);
    bool isContinuous = true;

    UIDrawnProperty<std::optional<UIColor>> minimumTrackTintColor{this};
    UIDrawnProperty<std::optional<UIColor>> maximumTrackTintColor{this};
    UIDrawnProperty<std::optional<UIColor>> thumbTintColor{this};
    // Images by control state (normal, highlighted...). The thumb shows the current state's, else the
    // normal one.
    std::shared_ptr<UIImage> thumbImage(unsigned state) const;
    void setThumbImage(std::shared_ptr<UIImage> image, unsigned state);
    std::shared_ptr<UIImage> currentThumbImage() const;

    virtual CGRect trackRect(const CGRect& bounds) const;
    // The track, filled up to the value, and a round white thumb when there is no thumb image.
    void draw(const CGRect& rect) override;
    // The bounds, the track and the drawn thumb with its shadow, which reach past the bounds of a slider
    // lower than the thumb and at the ends of the track.
    CGRect drawnRect() const override;
    virtual CGRect thumbRect(const CGRect& bounds, const CGRect& track, float value) const;
    std::shared_ptr<UIView> trackView() const { return track_; }
    std::shared_ptr<UIView> thumbView() const { return thumb_; }

    bool beginTracking(const UITouch& touch, const UIEvent* event) override;
    bool continueTracking(const UITouch& touch, const UIEvent* event) override;
    void endTracking(const UITouch* touch, const UIEvent* event) override;
    void setHighlighted(bool h) override;
    void layoutSubviews() override;
    std::optional<std::string> dumpText() const override;

  protected:
    void didInit() override;

  private:
    float valueAt(const UITouch& touch) const;
    // The thumb's place follows the range.
    void rangeChanged();

    float value_ = 0;
    float minimum_ = 0;
    float maximum_ = 1;
    std::map<unsigned, std::shared_ptr<UIImage>> thumbImages_;
    std::shared_ptr<UIView> track_;
    std::shared_ptr<UIView> thumb_;
    float trackingStartValue_ = 0;
    CGFloat trackingStartX_ = 0;
    float valueAtTouchDown_ = 0;
};

}  // namespace UIKit
