/*
 * Stores titles, colours and images by control state and shows the ones that fit the current
 * state. A setter changes a map and calls refresh, which looks up the values for the state, hands
 * them to the label and the image view and asks for layout; layoutSubviews then places the two.
 * The background image has no view of its own and is painted by draw. Layout relies on didInit
 * having run, since that is where both subviews are made.
 */
#include "uikit/UIButton.h"

#include <algorithm>

#include "uikit/UIGraphics.h"

namespace UIKit {

// Tries the exact state, the state without highlighted, selected alone, then normal; the first key
// present wins. For selected plus highlighted with values for selected and normal, the first try
// misses and the second finds selected. For disabled plus selected, the third try is the one that
// reaches a value set for selected.
template <class T>
std::optional<T> UIButton::lookup(const std::map<unsigned, T>& m, unsigned state) {
    for (unsigned s : {state, state & ~UIControlStateHighlighted, state & UIControlStateSelected,
                       static_cast<unsigned>(UIControlStateNormal)})
        if (auto it = m.find(s); it != m.end())
            return it->second;
    return std::nullopt;
}

void UIButton::didInit() {
    UIControl::didInit();
    titleLabel_ = make<UILabel>();
    titleLabel_->setFont(UIFont::systemFont(type_ == UIButtonType::system ? 15 : 18));
    titleLabel_->setHidden(true);
    imageView_ = make<UIImageView>();
    imageView_->setHidden(true);
    // The image view goes in first, so the title lies above it where they overlap.
    addSubview(imageView_);
    addSubview(titleLabel_);
    if (type_ == UIButtonType::system)
        titleColors_[UIControlStateNormal] = UIColor(0, 122.0 / 255.0, 1, 1);
    else
        titleColors_[UIControlStateNormal] = UIColor::white();
    refresh();
}

void UIButton::setTitle(std::optional<std::string> title, unsigned state) {
    if (title)
        titles_[state] = *title;
    else
        titles_.erase(state);
    refresh();
}

std::optional<std::string> UIButton::title(unsigned state) const {
    // An attributed title wins even as a fallback: one set for normal hides a plain title set for
    // highlighted.
    if (auto a = lookup(attributedTitles_, state))
        return a->string();
    return lookup(titles_, state);
}

void UIButton::setAttributedTitle(std::optional<NSAttributedString> title, unsigned state) {
    if (title)
        attributedTitles_[state] = *title;
    else
        attributedTitles_.erase(state);
    refresh();
}

std::optional<NSAttributedString> UIButton::attributedTitle(unsigned state) const {
    return lookup(attributedTitles_, state);
}

void UIButton::setTitleColor(std::optional<UIColor> colour, unsigned state) {
    if (colour)
        titleColors_[state] = *colour;
    else
        titleColors_.erase(state);
    refresh();
}

std::optional<UIColor> UIButton::titleColor(unsigned state) const {
    return lookup(titleColors_, state);
}

void UIButton::setImage(std::shared_ptr<UIImage> image, unsigned state) {
    // Null is stored, not erased, so this state shows no image instead of falling back to normal.
    images_[state] = std::move(image);
    refresh();
}

std::shared_ptr<UIImage> UIButton::image(unsigned state) const {
    return lookup(images_, state).value_or(nullptr);
}

void UIButton::setBackgroundImage(std::shared_ptr<UIImage> image, unsigned state) {
    if (auto known = backgroundImages_.find(state);
        known != backgroundImages_.end() && known->second == image)
        return;
    backgroundImages_[state] = std::move(image);
    // A layout pass alone would not show the new background, because draw paints it.
    setNeedsDisplay();
    refresh();
}

std::shared_ptr<UIImage> UIButton::backgroundImage(unsigned state) const {
    return lookup(backgroundImages_, state).value_or(nullptr);
}

void UIButton::setEnabled(bool e) {
    UIControl::setEnabled(e);
    refresh();
}

void UIButton::setSelected(bool s) {
    UIControl::setSelected(s);
    refresh();
}

void UIButton::setHighlighted(bool h) {
    UIControl::setHighlighted(h);
    refresh();
}

void UIButton::refresh() {
    // Until didInit has made the label there is nothing to update; titles and images stored
    // earlier wait in the maps for the refresh that ends didInit.
    if (!titleLabel_)
        return;
    unsigned s = state();
    if (auto a = attributedTitle(s))
        titleLabel_->setAttributedText(*a);
    else
        titleLabel_->setText(title(s));
    if (auto c = titleColor(s))
        titleLabel_->setTextColor(*c);
    // The hidden flag also decides size: sizeThatFits and layoutSubviews count a hidden title as
    // zero.
    titleLabel_->setHidden(!title(s) || title(s)->empty());
    imageView_->setImage(image(s));
    imageView_->setHidden(image(s) == nullptr);
    setNeedsLayout();
}

// The offered size is ignored. A 20x20 image, a 50x18 title and insets of 5 on each side give
// 80x30.
CGSize UIButton::sizeThatFits(CGSize) const {
    CGSize image = imageView_ && imageView_->image() ? imageView_->image()->size() : CGSize{};
    CGSize title = titleLabel_ && !titleLabel_->isHidden() ? titleLabel_->sizeThatFits({0, 0}) : CGSize{};
    return {image.width + title.width + contentEdgeInsets.left + contentEdgeInsets.right,
            std::max(image.height, title.height) + contentEdgeInsets.top + contentEdgeInsets.bottom};
}

void UIButton::draw(const CGRect&) {
    CGContext* context = UIGraphicsGetCurrentContext();
    auto background = backgroundImage(state());
    if (context && background && background->cgImage())
        context->draw(background->cgImage(), bounds());
}

void UIButton::layoutSubviews() {
    UIControl::layoutSubviews();
    CGRect content = UIEdgeInsetsInsetRect(bounds(), contentEdgeInsets);
    CGSize image = imageView_->image() ? imageView_->image()->size() : CGSize{};
    CGSize title = titleLabel_->isHidden() ? CGSize{} : titleLabel_->sizeThatFits({0, 0});
    // The image keeps its width and the title gives way: with 100 of content and an image of 30, a
    // title of 90 is cut to 70. The inner max keeps the width from going negative when the image
    // is wider than the content.
    title.width = std::min(title.width, std::max<CGFloat>(0, content.size.width - image.width));
    CGFloat groupWidth = image.width + title.width;
    CGFloat x = content.minX();
    switch (contentHorizontalAlignment) {
        case UIControlContentHorizontalAlignment::left:
        case UIControlContentHorizontalAlignment::leading:
        case UIControlContentHorizontalAlignment::fill:
            break;
        case UIControlContentHorizontalAlignment::right:
        case UIControlContentHorizontalAlignment::trailing:
            x = content.maxX() - groupWidth;
            break;
        case UIControlContentHorizontalAlignment::center:
            x = content.midX() - groupWidth / 2;
            break;
    }
    // Image and title are aligned separately by their own heights: centred in content from 0 to
    // 40, a height of 20 starts at 10 and a height of 16 at 12.
    auto yFor = [&](CGFloat h) {
        switch (contentVerticalAlignment) {
            case UIControlContentVerticalAlignment::top:
            case UIControlContentVerticalAlignment::fill:
                return content.minY();
            case UIControlContentVerticalAlignment::bottom:
                return content.maxY() - h;
            case UIControlContentVerticalAlignment::center:
                break;
        }
        return content.midY() - h / 2;
    };
    CGRect imageFrame{x, yFor(image.height), image.width, image.height};
    CGRect titleFrame{x + image.width, yFor(title.height), title.width, title.height};
    // These insets come after the group is placed, so they move or shrink one part without
    // shifting the other.
    imageView_->setFrame(UIEdgeInsetsInsetRect(imageFrame, imageEdgeInsets));
    titleLabel_->setFrame(UIEdgeInsetsInsetRect(titleFrame, titleEdgeInsets));
}

}  // namespace UIKit
