#pragma once
// A size along one axis of a presented view, computed against the parent's extent on that axis. All
// arithmetic is in float; rounding is down.

#include "uikit/UIGeometry.h"

namespace lvt {

class ModalSize {
  public:
    enum class Kind { fluid, sideMargin, custom, customOrientation, defaultSize, half, full };

    // floor(P x percentage).
    static ModalSize fluid(float percentage) { return {Kind::fluid, percentage}; }
    // floor(P - 2 x value).
    static ModalSize sideMargin(float value) { return {Kind::sideMargin, value}; }
    // The size itself.
    static ModalSize custom(float size) { return {Kind::custom, size}; }
    // By device orientation, capped at the main screen's extent on the axis.
    static ModalSize customOrientation(float sizePortrait, float sizeLandscape) {
        return {Kind::customOrientation, sizePortrait, sizeLandscape};
    }
    // Width floor(P - 60); height floor(P x 0.66).
    static ModalSize defaultSize() { return {Kind::defaultSize}; }
    static ModalSize half() { return {Kind::half}; }
    static ModalSize full() { return {Kind::full}; }

    Kind kind() const { return kind_; }
    float value() const { return a_; }
    float landscapeValue() const { return b_; }

    float widthForParent(UIKit::CGSize parent) const;
    float heightForParent(UIKit::CGSize parent) const;

    friend bool operator==(const ModalSize& x, const ModalSize& y);

  private:
    ModalSize(Kind kind, float a = 0, float b = 0) : kind_(kind), a_(a), b_(b) {}
    float compute(float parent, bool widthAxis) const;

    Kind kind_;
    float a_;
    float b_;
};

}  // namespace lvt
