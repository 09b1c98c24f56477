#pragma once
// A drawn check box: a square (or circle) and a check mark on two shape layers. A touch that ends
// within 80 points of the control toggles `on` and sends .valueChanged; setting `on` in code only
// recolours. Every property change applies at once (re-layout or recolour).

#include <memory>

#include "quartzcore/CALayer.h"
#include "uikit/UIControl.h"

namespace lvt {

class CheckboxButton : public UIKit::UIControl {
  public:
    // How far beyond its bounds a touch may end and still toggle the box.
    static constexpr UIKit::CGFloat kTouchSlop = 80;

    CheckboxButton() = default;
    explicit CheckboxButton(const UIKit::CGRect& frame) : UIControl(frame) {}
    explicit CheckboxButton(const UIKit::NSCoder& coder) : UIControl(coder), fromCoder_(true) {}

    UIKit::CGFloat checkLineWidth() const { return checkLineWidth_; }
    void setCheckLineWidth(UIKit::CGFloat w);
    UIKit::UIColor checkColor() const { return checkColor_; }
    void setCheckColor(const UIKit::UIColor& c);
    UIKit::CGFloat containerLineWidth() const { return containerLineWidth_; }
    void setContainerLineWidth(UIKit::CGFloat w);
    UIKit::UIColor containerColor() const { return containerColor_; }
    void setContainerColor(const UIKit::UIColor& c);
    bool circular() const { return circular_; }
    void setCircular(bool c);
    bool containerFillsOnToggleOn() const { return containerFillsOnToggleOn_; }
    void setContainerFillsOnToggleOn(bool f);
    bool on() const { return on_; }
    void setOn(bool on);

    const std::shared_ptr<QuartzCore::CAShapeLayer>& containerLayer() const { return containerLayer_; }
    const std::shared_ptr<QuartzCore::CAShapeLayer>& checkLayer() const { return checkLayer_; }

    UIKit::CGRect containerFrame() const;
    CoreGraphics::CGPath checkPath() const;
    void setupLayers();
    void layoutLayers();
    void colorLayers();

    void layoutSubviews() override;
    void awakeFromNib() override;
    bool continueTracking(const UIKit::UITouch& touch, const UIKit::UIEvent* event) override;
    void endTracking(const UIKit::UITouch* touch, const UIKit::UIEvent* event) override;

  protected:
    void didInit() override;

  private:
    UIKit::CGFloat checkLineWidth_ = 2;
    UIKit::UIColor checkColor_ = UIKit::UIColor::black();
    UIKit::CGFloat containerLineWidth_ = 2;
    UIKit::UIColor containerColor_ = UIKit::UIColor::black();
    bool circular_ = false;
    bool containerFillsOnToggleOn_ = false;
    bool on_ = false;
    const std::shared_ptr<QuartzCore::CAShapeLayer> containerLayer_ =
        std::make_shared<QuartzCore::CAShapeLayer>();
    const std::shared_ptr<QuartzCore::CAShapeLayer> checkLayer_ =
        std::make_shared<QuartzCore::CAShapeLayer>();
    bool fromCoder_ = false;
    bool setUp_ = false;
};

}  // namespace lvt
