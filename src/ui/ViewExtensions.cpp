/*
 * Searches and edits view trees, passes layer properties through, recolours icons and gives text
 * views a placeholder. The placeholder has no state of its own here: the label is found again by
 * its tag among the text view's direct subviews. Two hooks chained onto the text view keep the
 * label's width and visibility in step with it.
 */
#include "ui/ViewExtensions.h"

#include "coregraphics/CGContext.h"
#include "uikit/UILabel.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

std::shared_ptr<UIView> loadFromNib(const std::shared_ptr<UIView>& owner) {
    return UINib::nibNamed(owner->className()).instantiateView(owner);
}

std::shared_ptr<UIView> findFirstResponder(const std::shared_ptr<UIView>& view) {
    if (!view)
        return nullptr;
    if (view->isFirstResponder())
        return view;
    for (const auto& sub : view->subviews())
        if (auto found = findFirstResponder(sub))
            return found;
    return nullptr;
}

std::shared_ptr<UIScrollView> findSubviewOfClass(const std::shared_ptr<UIView>& view) {
    if (!view)
        return nullptr;
    // A view is tested before its subviews, so of two nested scroll views the outer one is
    // returned.
    if (auto scroll = std::dynamic_pointer_cast<UIScrollView>(view))
        return scroll;
    for (const auto& sub : view->subviews())
        if (auto found = findSubviewOfClass(sub))
            return found;
    return nullptr;
}

void removeAllSubviews(UIView& view) {
    // The loop runs over a copy, because each removal changes the view's own list of subviews.
    auto subviews = view.subviews();
    for (const auto& sub : subviews)
        sub->removeFromSuperview();
}

void showSpinnerInPlace(const std::shared_ptr<UIActivityIndicatorView>& spinner,
                        const std::shared_ptr<UIView>& control, bool loading) {
    if (spinner) {
        spinner->setHidden(!loading);
        if (loading)
            spinner->startAnimating();
        else
            spinner->stopAnimating();
    }
    if (control)
        control->setHidden(loading);
}

void addSubviews(UIView& view, std::initializer_list<std::shared_ptr<UIView>> subviews) {
    for (const auto& subview : subviews)
        view.addSubview(subview);
}

CGFloat cornerRadius(const UIView& view) {
    return view.layer()->cornerRadius();
}

void setCornerRadius(UIView& view, CGFloat radius) {
    view.layer()->setCornerRadius(radius);
    // Without the mask, content would show past the rounded corners; a radius of 0 turns the mask
    // off again.
    view.layer()->setMasksToBounds(radius > 0);
}

CGFloat borderWidth(const UIView& view) {
    return view.layer()->borderWidth();
}

void setBorderWidth(UIView& view, CGFloat width) {
    view.layer()->setBorderWidth(width);
}

std::optional<UIColor> borderColor(const UIView& view) {
    if (auto c = view.layer()->borderColor())
        return UIColor(*c);
    return std::nullopt;
}

void setBorderColor(UIView& view, std::optional<UIColor> colour) {
    view.layer()->setBorderColor(colour ? std::optional(colour->cgColor()) : std::nullopt);
}

std::shared_ptr<UIImage> tinted(const std::shared_ptr<UIImage>& image, const UIColor& colour) {
    if (!image || !image->cgImage())
        return image;
    const CGSize size = image->size();
    // At scale 1, an icon of 24 by 24 points is redrawn on 24 by 24 pixels.
    CoreGraphics::CGContext context(size, 1);
    // A size that comes to no pixels leaves nothing to draw on, so the image is handed back
    // unchanged.
    if (context.pixelWidth() <= 0 || context.pixelHeight() <= 0)
        return image;
    const CGRect rect{0, 0, size.width, size.height};
    // The clip has to be set before the fill, since it is what limits the fill to the icon's
    // shape; the icon's own colours are not drawn.
    context.clip(rect, image->cgImage());
    context.setFillColor(colour.cgColor());
    context.fill(rect);
    return UIImage::fromCGImage(context.makeImage(), 1);
}

namespace {

// The first direct subview with the tag decides: if it is not a label the result is null, even
// when a tagged label follows.
std::shared_ptr<UILabel> placeholderLabel(const UITextView& textView) {
    for (const auto& sub : textView.subviews())
        if (sub->tag() == kPlaceholderTag)
            return std::dynamic_pointer_cast<UILabel>(sub);
    return nullptr;
}

}  // namespace

std::optional<std::string> placeholder(const UITextView& textView) {
    if (auto label = placeholderLabel(textView))
        return label->text();
    return std::nullopt;
}

void setPlaceholder(UITextView& textView, std::optional<std::string> text) {
    // An existing label is changed in place, so the hooks are not chained a second time. An absent
    // text empties that label, and does nothing when there is none.
    if (auto label = placeholderLabel(textView)) {
        label->setText(text);
        label->sizeToFit();
    } else if (text) {
        addPlaceholder(textView, *text);
    }
}

void addPlaceholder(UITextView& textView, const std::string& text) {
    // The inset lines the label up with typed text: with a padding of 5 and a width of 300 it
    // starts at x 5 and is 290 wide.
    const CGFloat padding = textView.textContainer->lineFragmentPadding;
    auto label = make<UILabel>(CGRect{padding, 0, textView.bounds().size.width - 2 * padding, 21});
    label->setNumberOfLines(0);
    label->lineBreakMode = NSLineBreakMode::byWordWrapping;
    label->setTextAlignment(NSTextAlignment::justified);
    label->setText(text);
    if (textView.font)
        label->setFont(*textView.font);
    label->setTextColor(UIColor::white(2.0 / 3));
    label->setTag(kPlaceholderTag);
    // A text view that already holds text starts with the label hidden; the text hook below runs
    // only on later changes.
    label->setHidden(!textView.text().empty());
    label->sizeToFit();
    textView.addSubview(label);
    // This finds the label by its tag, so the tag and addSubview must come first. sizeToFit has
    // set the height, which is kept while the width is set back to the full line.
    resizePlaceholder(textView);

    // The hooks run after every bounds and text change; earlier hooks keep running first.
    auto previousBounds = std::move(textView.onBoundsDidChange);
    // The earlier hook is captured by value and lives inside the new one. The text view arrives as
    // an argument, so the hook holds no reference to its owner.
    textView.onBoundsDidChange = [previousBounds](UITextView& view) {
        if (previousBounds)
            previousBounds(view);
        resizePlaceholder(view);
    };
    auto previousText = std::move(textView.onTextDidChange);
    textView.onTextDidChange = [previousText](UITextView& view) {
        if (previousText)
            previousText(view);
        // Looking the label up on each change, instead of capturing it, means that a label removed
        // in the meantime is skipped.
        if (auto l = placeholderLabel(view))
            l->setHidden(!view.text().empty());
    };
}

void resizePlaceholder(UITextView& textView) {
    auto label = placeholderLabel(textView);
    if (!label)
        return;
    const CGRect f = label->frame();
    label->setFrame({f.origin.x, f.origin.y,
                     textView.frame().size.width - 2 * textView.textContainer->lineFragmentPadding,
                     f.size.height});
}

}  // namespace lvt
