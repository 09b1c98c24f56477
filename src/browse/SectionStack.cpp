/*
 * Stacks sections of differing heights in a scroll view and builds the title bars and collection
 * views that go into it. add records each view with a height constraint and a gap, and layout
 * turns these into frames from top to bottom. A caller resizes a section by changing the constant
 * of the constraint it got from add and calling layout again.
 */
#include "browse/SectionStack.h"

#include "browse/RowViews.h"
#include "shell/UIColorExtension.h"
#include "shell/UIFontExtension.h"

namespace lvt {

using namespace UIKit;

namespace {

constexpr CGFloat kBottomRoom = 16;
constexpr CGFloat kItemSpacing = 10;

}  // namespace

std::shared_ptr<NSLayoutConstraint> SectionStack::add(const std::shared_ptr<UIView>& view, CGFloat height,
                                                      CGFloat gapAbove) {
    if (auto scroll = scrollView_.lock())
        scroll->addSubview(view);
    auto constraint = NSLayoutAnchor{view, NSLayoutAttribute::height}.constraint(height);
    sections_.push_back({view, constraint, gapAbove});
    return constraint;
}

std::shared_ptr<UIButton> SectionStack::addTitle(const std::string& title, bool withMore) {
    const CGFloat width = RowViews::rowWidth;
    auto bar = make<UIView>(CGRect{0, 0, width, titleHeight});
    // The label ends at width - 114, 8 points short of the button, which starts at width - 106.
    auto label = RowViews::label({16, 8, width - 130, 30}, 20, RowViews::titleColour(), true);
    label->setText(title);
    bar->addSubview(label);
    std::shared_ptr<UIButton> more;
    if (withMore) {
        more = make<UIButton>(CGRect{width - 106, 8, 90, 30});
        // Keeps the button 16 points from the right edge when layout gives the bar another width.
        more->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
        more->setTitle("Xem thêm");
        more->setTitleColor(UIColorExtension::fromHex("#FF2D55"));
        more->titleLabel()->setFont(UIFontExtension::mySystemFontOfSize(14));
        more->titleLabel()->setTextAlignment(NSTextAlignment::right);
        bar->addSubview(more);
    }
    add(bar, titleHeight, 12);
    // Null when no button was asked for.
    return more;
}

void SectionStack::layout() const {
    auto scroll = scrollView_.lock();
    if (!scroll)
        return;
    const CGFloat width = scroll->bounds().size.width;
    CGFloat y = 0;
    for (const auto& section : sections_) {
        auto view = section.view.lock();
        // A view that is gone takes neither its height nor its gap.
        if (!view)
            continue;
        // With gaps of 12 and 0 and heights of 40 and 100, the tops are 12 and 52 and the content
        // is 152 + 16 = 168 high.
        y += section.gapAbove;
        const CGFloat height = section.height->constant();
        view->setFrame({0, y, width, height});
        y += height;
    }
    scroll->setContentSize({width, y + kBottomRoom});
}

std::shared_ptr<UICollectionView> SectionStack::collection(UICollectionViewScrollDirection direction,
                                                           CGFloat lineSpacing) {
    auto layout = std::make_shared<UICollectionViewFlowLayout>();
    layout->setScrollDirection(direction);
    layout->setMinimumLineSpacing(lineSpacing);
    layout->setMinimumInteritemSpacing(kItemSpacing);
    layout->setSectionInset({0, 16, 0, 16});
    auto view = make<UICollectionView>(CGRect{0, 0, RowViews::rowWidth, 100}, layout);
    view->setBackgroundColor(UIColor::white());
    view->showsHorizontalScrollIndicator = false;
    // A vertical grid leaves scrolling to the stack, so its section must be made tall enough for
    // all its items.
    if (direction == UICollectionViewScrollDirection::vertical)
        view->setScrollEnabled(false);
    return view;
}

}  // namespace lvt
