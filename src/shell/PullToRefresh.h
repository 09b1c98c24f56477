#pragma once
// Pull to refresh on a list's scroll view: letting go at or below -refreshStartOffset shows the refresh
// control; settling at or below -refreshReloadOffset asks for a reload, settling above it ends the control.
//
//   void scrollViewDidEndDragging(UIScrollView& s, bool) override { PullToRefresh::dragEnded(s, *control); }
//   void scrollViewDidEndDecelerating(UIScrollView& s) override {
//       if (PullToRefresh::settled(s, *control)) reload();
//   }

#include "uikit/UIRefreshControl.h"
#include "uikit/UIScrollView.h"

namespace lvt {

class PullToRefresh {
  public:
    // Begins the control when the drag ended far enough down.
    static void dragEnded(const UIKit::UIScrollView& scrollView, UIKit::UIRefreshControl& control);
    // Whether the list settled far enough down to reload; otherwise ends the control and returns false.
    static bool settled(const UIKit::UIScrollView& scrollView, UIKit::UIRefreshControl& control);
    // Whether the list settled far enough down to reload, the control left as it is.
    static bool reloads(const UIKit::UIScrollView& scrollView);
};

}  // namespace lvt
