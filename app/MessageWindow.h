#pragma once
// A message that must be read before the program ends, in a small window of the program's own (SDL2,
// drawn by the app's text engine, so that it needs no font of the display): the text wrapped to fit the
// screen, an OK button under it, the whole within the screen on both sides (a text too long for the
// screen's height scrolls with the wheel and the arrow keys). The button, Return, Escape or closing the
// window ends it; so does its time running out, or what it tells no longer holding.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "coregraphics/CGContext.h"
#include "uikit/UIGeometry.h"

namespace lvt {

class MessageWindow {
  public:
    // Sizes in points.
    static constexpr UIKit::CGFloat textWidth = 420;  // the widest the text runs, while it fits the height
    static constexpr UIKit::CGFloat padding = 20;     // around the text and the button
    static constexpr UIKit::CGFloat margin = 16;      // at least this much of the screen on every side
    static constexpr UIKit::CGFloat fontSize = 15;
    static constexpr UIKit::CGSize buttonSize{88, 34};
    // The density at which a point is a pixel.
    static constexpr double baseDensity = 96;

    // Pixels a point for a display of `dotsPerInch` (unknown when not positive): a whole number, at least 1.
    static double scaleFor(double dotsPerInch);

    // Where everything goes on a screen of `screen` pixels at `scale` pixels a point: the window is
    // smaller than the screen by the margins on every side. The text is wrapped to textWidth, wider (up to
    // the screen's room) when that would be too tall; still too tall, its box takes the room there is and
    // the text scrolls within it.
    struct Plan {
        double scale = 1;
        UIKit::CGSize size;             // the window's, in points
        UIKit::CGRect text;             // the box the text is shown in
        UIKit::CGFloat textHeight = 0;  // the whole laid-out text's
        UIKit::CGRect button;
        // How far the text scrolls: 0 when it fits its box.
        UIKit::CGFloat scrollRange() const;
    };
    static Plan plan(const std::string& text, UIKit::CGSize screen, double scale);
    // The window's picture as planned, its text scrolled by `scrolled` points (kept within the range).
    static std::unique_ptr<CoreGraphics::CGContext> draw(const std::string& text, const Plan& plan,
                                                         UIKit::CGFloat scrolled = 0);

    struct Options {
        // The window closes by itself after this long.
        std::chrono::milliseconds timeout = std::chrono::minutes(1);
        // Asked now and then while it is shown; false closes it (what it tells no longer holds).
        std::function<bool()> stillTrue;
    };
    // Shows `text` until it is closed or ends by itself (see Options). False, at once, when no display
    // shows it (none named or answering, or a driver that shows nothing asked for).
    static bool show(const std::string& text, const Options& options);
    static bool show(const std::string& text) { return show(text, Options{}); }
};

}  // namespace lvt
