#pragma once
// A navigation bar taller than the standard 44 points: it moves itself up by half the extra height and
// stretches its background 20 points higher, under the status bar. The extra height is fixed once, by
// the first bar created (the height of the first bar by frame, else 50).

#include <optional>

#include "uikit/UINavigationBar.h"

namespace lvt {

class CustomUINavigationBar : public UIKit::UINavigationBar {
  public:
    static constexpr UIKit::CGFloat kStandardHeight = 44;
    static constexpr UIKit::CGFloat kDefaultHeight = 50;

    explicit CustomUINavigationBar(const UIKit::CGRect& frame);
    explicit CustomUINavigationBar(const UIKit::NSCoder& coder) : UINavigationBar(coder) {}

    // The height of the latest bar created by frame (50 before any).
    static UIKit::CGFloat navigationBarHeight();
    // Computed on first use and kept for the process.
    static UIKit::CGFloat heightOffset();

    void layoutSubviews() override;

  protected:
    void didInit() override;
};

}  // namespace lvt
