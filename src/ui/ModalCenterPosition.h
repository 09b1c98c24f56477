#pragma once
// Where a presented view goes within the context frame: a centre, or (customOrigin) a top-left corner.

#include <optional>

#include "uikit/UIGeometry.h"

namespace lvt {

class ModalCenterPosition {
  public:
    enum class Kind { custom, customOrigin, center, topCenter, bottomCenter };

    // The point itself, not offset by the context frame.
    static ModalCenterPosition custom(UIKit::CGPoint centerPoint) { return {Kind::custom, centerPoint}; }
    // The presented view's top-left corner, unchanged.
    static ModalCenterPosition customOrigin(UIKit::CGPoint origin) { return {Kind::customOrigin, origin}; }
    static ModalCenterPosition center() { return {Kind::center}; }
    // One point above a quarter of the height.
    static ModalCenterPosition topCenter() { return {Kind::topCenter}; }
    static ModalCenterPosition bottomCenter() { return {Kind::bottomCenter}; }

    Kind kind() const { return kind_; }
    UIKit::CGPoint point() const { return point_; }

    // The centre in `context`; none for customOrigin.
    std::optional<UIKit::CGPoint> centerPoint(const UIKit::CGRect& context) const;

    friend bool operator==(const ModalCenterPosition& a, const ModalCenterPosition& b);

  private:
    ModalCenterPosition(Kind kind, UIKit::CGPoint point = {}) : kind_(kind), point_(point) {}
    Kind kind_;
    UIKit::CGPoint point_;
};

}  // namespace lvt
