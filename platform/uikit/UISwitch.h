#pragma once
// An on/off switch, always 51 x 31 points. A touch that ends inside it flips it and sends .valueChanged;
// setOn from code sends nothing.

#include <optional>
#include <string>

#include "uikit/UIControl.h"
#include "uikit/UIDrawnProperty.h"

namespace UIKit {

class UISwitch : public UIControl {
  public:
    UISwitch() : UIControl(CGRect{0, 0, 51, 31}) {}
    explicit UISwitch(const CGRect& frame) : UIControl(CGRect{frame.origin, {51, 31}}) {}

    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);
    UIDrawnProperty<std::optional<UIColor>> onTintColor{this};
    UIDrawnProperty<std::optional<UIColor>> thumbTintColor{this};

    // The size is always 51 x 31.
    void setFrame(const CGRect& frame) override { UIControl::setFrame({frame.origin, {51, 31}}); }
    CGSize sizeThatFits(CGSize) const override { return {51, 31}; }
    void endTracking(const UITouch* touch, const UIEvent* event) override;
    // A rounded track (the on tint when on, a light outline when off) with the round thumb at its end.
    void draw(const CGRect& rect) override;
    std::optional<std::string> dumpText() const override { return on_ ? "on" : "off"; }

  private:
    bool on_ = false;
};

}  // namespace UIKit
