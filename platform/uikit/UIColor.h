/*
 * Holds a colour as four doubles with no setters; a variant such as withAlphaComponent is a new
 * value. Components are stored as given, without clamping, and only the hex text limits them to
 * 0...1. The named colours are constexpr, so they can be used in constant expressions.
 */
#pragma once
// A colour value (device RGB, components 0...1). Equality is exact, component by component. Optional
// colours are std::optional<UIColor>.

#include <cstdint>
#include <ostream>
#include <string>

#include "coregraphics/CGColor.h"

namespace UIKit {

class UIColor {
  public:
    // Gives opaque black, equal to black(), and not clear.
    constexpr UIColor() = default;
    constexpr UIColor(double red, double green, double blue, double alpha = 1)
        : red_(red), green_(green), blue_(blue), alpha_(alpha) {}
    static constexpr UIColor white(double white, double alpha = 1) { return {white, white, white, alpha}; }
    // Explicit, so a CGColor never turns into a UIColor unnoticed in a call or comparison.
    explicit UIColor(const CoreGraphics::CGColor& c) : UIColor(c.red, c.green, c.blue, c.alpha) {}
    // 0xRRGGBB.
    static UIColor fromRGB(std::uint32_t rgb, double alpha = 1);

    static constexpr UIColor black() { return {0, 0, 0, 1}; }
    static constexpr UIColor white() { return {1, 1, 1, 1}; }
    // Black at zero alpha. white(1, 0) is just as invisible but does not compare equal to it.
    static constexpr UIColor clear() { return {0, 0, 0, 0}; }
    static constexpr UIColor red() { return {1, 0, 0, 1}; }
    static constexpr UIColor green() { return {0, 1, 0, 1}; }
    static constexpr UIColor blue() { return {0, 0, 1, 1}; }
    static constexpr UIColor yellow() { return {1, 1, 0, 1}; }
    static constexpr UIColor cyan() { return {0, 1, 1, 1}; }
    static constexpr UIColor orange() { return {1, 0.5, 0, 1}; }
    // Picks the overload that takes a grey level; white() without arguments is the plain colour.
    static constexpr UIColor gray() { return white(0.5); }
    static constexpr UIColor lightGray() { return white(2.0 / 3.0); }
    static constexpr UIColor darkGray() { return white(1.0 / 3.0); }
    // The system's accent colours, used where a control has no tint of its own.
    static constexpr UIColor systemBlue() { return {0, 122.0 / 255, 1, 1}; }
    static constexpr UIColor systemGreen() { return {52.0 / 255, 199.0 / 255, 89.0 / 255, 1}; }
    static constexpr UIColor systemFill() { return {120.0 / 255, 120.0 / 255, 128.0 / 255, 0.2}; }

    double redComponent() const { return red_; }
    double greenComponent() const { return green_; }
    double blueComponent() const { return blue_; }
    double alphaComponent() const { return alpha_; }

    UIColor withAlphaComponent(double alpha) const { return {red_, green_, blue_, alpha}; }
    CoreGraphics::CGColor cgColor() const { return {red_, green_, blue_, alpha_}; }
    // "#RRGGBB" or "#RRGGBBAA" (alpha shown when not 1), for dumps and messages.
    std::string hexString() const;

    // Compares the doubles themselves, so two colours that print the same hex can still differ.
    // fromRGB(0xFF0000) does equal red(), since 255 / 255.0 is exactly 1.
    friend bool operator==(const UIColor&, const UIColor&) = default;

  private:
    double red_ = 0, green_ = 0, blue_ = 0, alpha_ = 1;
};

inline std::ostream& operator<<(std::ostream& os, const UIColor& c) {
    return os << c.hexString();
}

}  // namespace UIKit
