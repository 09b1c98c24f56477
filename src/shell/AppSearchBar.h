#pragma once
// The app's search bar look: before each drawing the inner text field sits 5 points inside the bar
// on every side, on white. Interface files build their search bars from this class; once the app's
// chrome is up (styleEverySearchBar), every other search bar looks the same.

#include "uikit/UISearchBar.h"

namespace lvt {

class AppSearchBar : public UIKit::UISearchBar {
  public:
    using UIKit::UISearchBar::UISearchBar;

    // Restyles the inner field of any search bar; a bar without one is left as it is.
    static void styleSearchField(UIKit::UISearchBar& bar);
    // Makes styleSearchField a step of the drawing of every search bar, whatever its class.
    static void styleEverySearchBar();
    void draw(const UIKit::CGRect& rect) override;
};

}  // namespace lvt
