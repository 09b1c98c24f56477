#pragma once
// How a presented view gets out of the keyboard's way.

#include "uikit/UIGeometry.h"

namespace lvt {

enum class KeyboardTranslationType { none, moveUp, compress, stickToTop };

// The presented frame `presented` moved (or shrunk) so that it clears a keyboard of frame `keyboard`
// (only its height counts) on the main screen, with a 20-point margin unless the view sits on the
// screen's bottom edge. x and width never change.
UIKit::CGRect translatedFrame(KeyboardTranslationType type, const UIKit::CGRect& keyboard,
                              const UIKit::CGRect& presented);

}  // namespace lvt
