#pragma once
// The sections of a scrolling page, one under the other at the scroll view's width: each view as high
// as its height constraint, with room above it, and the scroll view's content as high as all of them.
// Section titles are bold, with an optional "Xem thêm" button on the right.

#include <memory>
#include <string>
#include <vector>

#include "uikit/NSLayoutConstraint.h"
#include "uikit/UIButton.h"
#include "uikit/UICollectionView.h"
#include "uikit/UICollectionViewFlowLayout.h"
#include "uikit/UIScrollView.h"

namespace lvt {

class SectionStack {
  public:
    static constexpr UIKit::CGFloat titleHeight = 44;

    explicit SectionStack(const std::shared_ptr<UIKit::UIScrollView>& scrollView) : scrollView_(scrollView) {}

    // Adds `view` below the last section; its height constraint, which lays the page out when changed.
    std::shared_ptr<UIKit::NSLayoutConstraint> add(const std::shared_ptr<UIKit::UIView>& view,
                                                   UIKit::CGFloat height, UIKit::CGFloat gapAbove = 0);
    // Adds a section title; the "more" button when asked for one.
    std::shared_ptr<UIKit::UIButton> addTitle(const std::string& title, bool withMore);

    void layout() const;

    // A white collection with a flow layout 16 points in from both sides: a horizontal row, or a grid
    // that does not scroll by itself.
    static std::shared_ptr<UIKit::UICollectionView> collection(
        UIKit::UICollectionViewScrollDirection direction, UIKit::CGFloat lineSpacing);

  private:
    struct Section {
        std::weak_ptr<UIKit::UIView> view;
        std::shared_ptr<UIKit::NSLayoutConstraint> height;
        UIKit::CGFloat gapAbove = 0;
    };
    std::weak_ptr<UIKit::UIScrollView> scrollView_;
    std::vector<Section> sections_;
};

}  // namespace lvt
