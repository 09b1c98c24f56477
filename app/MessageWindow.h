#pragma once
// A message that must be read before the program ends, in a small window of the program's own (SDL2,
// drawn by the app's text engine, so that it needs no font of the display): the text wrapped to the
// screen's width, an OK button under it. The button, Return, Escape or closing the window ends it.

#include <memory>
#include <string>

#include "coregraphics/CGContext.h"
#include "uikit/UIGeometry.h"

namespace lvt {

class MessageWindow {
  public:
    // Sizes in points.
    static constexpr UIKit::CGFloat textWidth = 420;  // the widest the text runs, on a screen with room
    static constexpr UIKit::CGFloat padding = 20;     // around the text and the button
    static constexpr UIKit::CGFloat margin = 16;      // at least this much of the screen on either side
    static constexpr UIKit::CGFloat fontSize = 15;
    static constexpr UIKit::CGSize buttonSize{88, 34};

    // Where everything goes on a screen of `screenWidth` pixels: at 2 pixels a point where the text keeps
    // its whole width so, else 1; the window is narrower than the screen by the margins, its text wrapped
    // to fit.
    struct Plan {
        double scale = 1;
        UIKit::CGSize size;  // the window's, in points
        UIKit::CGRect text;  // the laid-out text's box
        UIKit::CGRect button;
    };
    static Plan plan(const std::string& text, int screenWidth);
    // The window's picture as planned.
    static std::unique_ptr<CoreGraphics::CGContext> draw(const std::string& text, const Plan& plan);

    // Shows `text` until it is closed. False, at once, when no display shows it (none named or answering,
    // or a driver that shows nothing asked for).
    static bool show(const std::string& text);
};

}  // namespace lvt
