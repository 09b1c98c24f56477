#pragma once
// What a view draws of its own, as a number that changes when its drawing does: the displays asked of it,
// its content mode, and its kind's state (a label's text, font, colours and lines; an image view's image;
// a control's state and a button's background for it; a slider's value and colours; a switch's position;
// a progress bar's progress; a page control's pages; a field's text, placeholder and focus; a spinner's
// look; the tint of those that draw with it). A window compares it from one look to the next to tell
// which views to draw again (see CALayerChanges), so that a value set directly, without a setter that
// asks for a display, is drawn too.

#include <cstddef>

#include "quartzcore/CALayer.h"

namespace UIKit {

class UIView;

struct UIViewDrawing {
    static std::size_t signature(const UIView& view);
    // Makes it the signature of what a view's layer's delegate draws. Views install it as they are made.
    static void install();
};

}  // namespace UIKit
