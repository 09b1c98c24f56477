/*
 * Keeps a value within a range, shows it as a thumb on a thin track and changes it as the thumb is
 * dragged. One geometry, trackRect and thumbRect, serves layout, drawing and hit testing, so the
 * three agree. The thumb is either an image shown by a subview or, when no image applies, an
 * ellipse painted by draw. Tracking works from the position and value saved at touch down, so
 * beginTracking must accept a touch before the later steps use them.
 */
#include "uikit/UISlider.h"

#include <algorithm>
#include <cstdio>

#include "uikit/UIGraphics.h"
#include "uikit/UIImageView.h"

namespace UIKit {

namespace {

class UISliderTrackView : public UIView {
  public:
};

}  // namespace

void UISlider::didInit() {
    UIControl::didInit();
    track_ = make<UISliderTrackView>();
    // Keeps the track subview from taking touches meant for the slider.
    track_->setUserInteractionEnabled(false);
    addSubview(track_);
    thumb_ = make<UIImageView>();
    addSubview(thumb_);
    setNeedsLayout();
}

// Sends no action; the tracking methods do that themselves. The flag is ignored, so the change is
// immediate. The inner max keeps the upper bound from falling below the lower one, which
// std::clamp requires.
void UISlider::setValue(float value, bool) {
    const float clamped = std::clamp(value, minimum_, std::max(minimum_, maximum_));
    if (clamped == value_)
        return;
    value_ = clamped;
    setNeedsLayout();
    setNeedsDisplay();
}

// Raising the minimum past the maximum takes the maximum along, so the range is never inverted.
// With 0 to 1 and a value of 0.5, a minimum of 2 makes the range 2 to 2 and the value 2.
void UISlider::setMinimumValue(float v) {
    if (v == minimum_)
        return;
    minimum_ = v;
    rangeChanged();
    if (maximum_ < minimum_)
        maximum_ = minimum_;
    setValue(value_);
}

void UISlider::setMaximumValue(float v) {
    if (v == maximum_)
        return;
    maximum_ = v;
    rangeChanged();
    if (minimum_ > maximum_)
        minimum_ = maximum_;
    setValue(value_);
}

std::shared_ptr<UIImage> UISlider::thumbImage(unsigned state) const {
    auto it = thumbImages_.find(state);
    return it == thumbImages_.end() ? nullptr : it->second;
}

void UISlider::rangeChanged() {
    setNeedsLayout();
    setNeedsDisplay();
}

void UISlider::setThumbImage(std::shared_ptr<UIImage> image, unsigned state) {
    if (thumbImage(state) == image)
        return;
    thumbImages_[state] = std::move(image);
    setNeedsLayout();
    setNeedsDisplay();
}

// The lookup matches the whole state value, so a combination of states without an image of its own
// falls back to the normal one.
std::shared_ptr<UIImage> UISlider::currentThumbImage() const {
    if (auto image = thumbImage(state()))
        return image;
    return thumbImage(UIControlStateNormal);
}

void UISlider::setHighlighted(bool h) {
    // Read before the base class stores the new state. The state can select another thumb image,
    // and with it another thumb size, hence the new layout.
    bool changed = h != isHighlighted();
    UIControl::setHighlighted(h);
    if (changed) {
        setNeedsLayout();
        setNeedsDisplay();
    }
}

namespace {

// The shadow under a drawn thumb.
CGRect thumbShadow(const CGRect& thumb) {
    return thumb.offsetBy(0, 1);
}

}  // namespace

// The area draw may paint, which can exceed the bounds: at the minimum a drawn thumb is centred on
// the track's left end, so half of its 31 points lie outside. A thumb image is left out because
// its own subview shows it.
CGRect UISlider::drawnRect() const {
    const CGRect track = trackRect(bounds());
    CGRect drawn = bounds().unionWith(track);
    if (!currentThumbImage()) {
        const CGRect thumb = thumbRect(bounds(), track, value_);
        drawn = drawn.unionWith(thumb).unionWith(thumbShadow(thumb));
    }
    return drawn;
}

void UISlider::draw(const CGRect&) {
    CGContext* context = UIGraphicsGetCurrentContext();
    if (!context)
        return;
    const CGRect track = trackRect(bounds());
    const CGRect thumb = thumbRect(bounds(), track, value_);
    using Kind = CoreGraphics::CGPathElement::Kind;
    // The colours meet under the thumb's centre, held within the track so that the second fill
    // never gets a negative width.
    const CGFloat split = std::clamp(thumb.midX(), track.minX(), track.maxX());
    context->saveGState();
    context->addPath({{{Kind::roundedRect, {}, track, track.height() / 2}}});
    context->clipToPath();
    context->setFillColor(maximumTrackTintColor.value_or(UIColor::white(0.85)).cgColor());
    context->fill(track);
    context->setFillColor(
        minimumTrackTintColor.value_or(tintColor().value_or(UIColor::systemBlue())).cgColor());
    context->fill({track.minX(), track.minY(), split - track.minX(), track.height()});
    // Drops the rounded clip before the thumb is painted; the thumb is taller than the track and
    // would be cut to it.
    context->restoreGState();
    if (currentThumbImage())
        return;
    context->setFillColor(UIColor::white(0, 0.12).cgColor());
    context->fillEllipse(thumbShadow(thumb));
    context->setFillColor(thumbTintColor.value_or(UIColor::white()).cgColor());
    context->fillEllipse(thumb.insetBy(0.5, 0.5));
    context->setStrokeColor(UIColor::white(0, 0.08).cgColor());
    context->setLineWidth(0.5);
    context->strokeEllipse(thumb.insetBy(0.5, 0.5));
}

CGRect UISlider::trackRect(const CGRect& b) const {
    return {b.origin.x, b.midY() - 1, b.size.width, 2};
}

CGRect UISlider::thumbRect(const CGRect&, const CGRect& track, float value) const {
    auto image = currentThumbImage();
    CGSize size = image ? image->size() : CGSize{31, 31};
    float range = maximum_ - minimum_;
    // An empty range puts the thumb at the start instead of dividing by zero.
    CGFloat fraction = range > 0 ? (value - minimum_) / range : 0;
    CGFloat x = track.minX() + fraction * track.size.width;
    // The centre, not the edge, follows the value. On a 200 point track starting at 0, a value of
    // 0.25 in 0 to 1 puts the centre at 50 and a 31 point thumb's left edge at 34.5.
    return {x - size.width / 2, track.midY() - size.height / 2, size.width, size.height};
}

void UISlider::layoutSubviews() {
    UIControl::layoutSubviews();
    CGRect track = trackRect(bounds());
    track_->setFrame(track);
    thumb_->setFrame(thumbRect(bounds(), track, value_));
    std::static_pointer_cast<UIImageView>(thumb_)->setImage(currentThumbImage());
}

// Adds the distance moved to the starting value, so the thumb does not jump to the finger when
// grabbed off centre. On a 200 point track with range 0 to 1, starting at 0.5 and moving 50 points
// right gives 0.75.
float UISlider::valueAt(const UITouch& touch) const {
    CGRect track = trackRect(bounds());
    if (track.size.width <= 0)
        return value_;
    CGFloat dx = touch.location(std::const_pointer_cast<UIView>(selfAs<UIView>())).x - trackingStartX_;
    return std::clamp(static_cast<float>(trackingStartValue_ + dx / track.size.width * (maximum_ - minimum_)),
                      minimum_, maximum_);
}

bool UISlider::beginTracking(const UITouch& touch, const UIEvent*) {
    // Only a touch on the thumb, widened by 10 points on each side, starts tracking; a touch
    // elsewhere on the track is refused.
    CGRect thumb = thumbRect(bounds(), trackRect(bounds()), value_).insetBy(-10, -10);
    CGPoint p = touch.location(selfAs<UIView>());
    if (!thumb.contains(p))
        return false;
    trackingStartX_ = p.x;
    trackingStartValue_ = value_;
    valueAtTouchDown_ = value_;
    return true;
}

bool UISlider::continueTracking(const UITouch& touch, const UIEvent* event) {
    float v = valueAt(touch);
    // Compared before setValue overwrites the old value. Dragging on past an end of the range
    // gives the same clamped value, so no further action is sent.
    bool changed = v != value_;
    setValue(v);
    if (isContinuous && changed)
        sendActions(UIControlEventValueChanged, event);
    return true;
}

void UISlider::endTracking(const UITouch* touch, const UIEvent* event) {
    if (touch)
        setValue(valueAt(*touch));
    // A slider that is not continuous reports once, here, and only if the value differs from that
    // at touch down. A continuous one sends a closing action even when nothing changed. Without a
    // touch the last tracked value stands.
    if (isContinuous || value_ != valueAtTouchDown_)
        sendActions(UIControlEventValueChanged, event);
}

std::optional<std::string> UISlider::dumpText() const {
    char buf[32];
    // Prints up to six significant digits without trailing zeros, so 0.5 gives "0.5" and 1 gives
    // "1".
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(value_));
    return std::string(buf);
}

}  // namespace UIKit
