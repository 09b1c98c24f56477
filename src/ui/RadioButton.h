/*
 * Holds the ring and dot layers for the button's whole life and restyles them in place. Each
 * setter refreshes only what its value affects: the colours a stroke or fill, the line width and
 * gap both paths. Selection and layout changes come in through the UIButton overrides.
 */
#pragma once
// A radio button drawn as a ring with a dot that is filled while the button is selected.

#include <memory>

#include "quartzcore/CALayer.h"
#include "uikit/UIButton.h"

namespace lvt {

class RadioButton : public UIKit::UIButton {
  public:
    RadioButton() = default;
    explicit RadioButton(const UIKit::CGRect& frame) : UIButton(frame) {}
    explicit RadioButton(const UIKit::NSCoder& coder) : UIButton(coder) {}

    const std::shared_ptr<QuartzCore::CAShapeLayer>& outerCircleLayer() const { return outerCircleLayer_; }
    const std::shared_ptr<QuartzCore::CAShapeLayer>& innerCircleLayer() const { return innerCircleLayer_; }
    UIKit::UIColor outerCircleColor() const { return outerCircleColor_; }
    void setOuterCircleColor(const UIKit::UIColor& c);
    UIKit::UIColor innerCircleCircleColor() const { return innerCircleCircleColor_; }
    void setInnerCircleCircleColor(const UIKit::UIColor& c);
    UIKit::CGFloat outerCircleLineWidth() const { return outerCircleLineWidth_; }
    void setOuterCircleLineWidth(UIKit::CGFloat w);
    UIKit::CGFloat innerCircleGap() const { return innerCircleGap_; }
    void setInnerCircleGap(UIKit::CGFloat g);

    // The square that the middle of the ring's stroke follows, in the button's own coordinates.
    UIKit::CGRect outerCircleFrame() const;
    void setupLayers();
    void layoutLayers();
    void updateSelection();

    void setSelected(bool s) override;
    void layoutSubviews() override;

  protected:
    void didInit() override;

  private:
    // Both layers are created by member initialisers, so didInit must not run before construction
    // has reached them: setupLayers dereferences them.
    std::shared_ptr<QuartzCore::CAShapeLayer> outerCircleLayer_ =
        std::make_shared<QuartzCore::CAShapeLayer>();
    std::shared_ptr<QuartzCore::CAShapeLayer> innerCircleLayer_ =
        std::make_shared<QuartzCore::CAShapeLayer>();
    UIKit::UIColor outerCircleColor_ = UIKit::UIColor::green();
    UIKit::UIColor innerCircleCircleColor_ = UIKit::UIColor::green();
    // Also affects the dot, which is inset by the gap plus half of this.
    UIKit::CGFloat outerCircleLineWidth_ = 3;
    // Each extra point here takes two points off the dot's diameter.
    UIKit::CGFloat innerCircleGap_ = 3;
};

}  // namespace lvt
