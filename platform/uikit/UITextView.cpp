/*
 * Draws wrapped text and handles first responder changes and simulated edits for a multi-line
 * view. Both setText and replace store the text, ask for a redraw and run the text hook, but only
 * replace goes on to the delegate and the notification. setFrame and setBounds compare the bounds
 * before and after the base class call to decide whether the bounds hook runs.
 */
#include "uikit/UITextView.h"

#include "foundation/NotificationCenter.h"
#include "uikit/NSTextLayout.h"
#include "uikit/UIEvent.h"
#include "uikit/UIGraphics.h"

namespace UIKit {

void UITextView::draw(const CGRect&) {
    CGContext* context = UIGraphicsGetCurrentContext();
    if (!context || text_.empty())
        return;
    // With bounds of 200 by 100 and the default inset and padding, the inset leaves 200 by 84 at
    // (0, 8), and the padding then leaves 190 by 84 at (5, 8).
    const CGRect area =
        UIEdgeInsetsInsetRect(bounds(), textContainerInset).insetBy(textContainer->lineFragmentPadding, 0);
    if (!(area.size.width > 0))
        return;
    NSTextLayout::Options options;
    options.width = area.size.width;
    options.maximumLines = textContainer->maximumNumberOfLines;
    options.alignment = textAlignment;
    NSTextLayout layout(text_, font.value_or(UIFont::systemFont(12)), options);
    layout.draw(*context, area.origin, textColor.value_or(UIColor::black()).cgColor());
}

void UITextView::setText(std::string text) {
    // Also ends the recursion when a text hook sets the same text again.
    if (text == text_)
        return;
    text_ = std::move(text);
    setNeedsDisplay();
    textChanged();
}

void UITextView::textChanged() {
    if (onTextDidChange)
        onTextDidChange(*this);
}

void UITextView::setBounds(const CGRect& b) {
    CGRect old = bounds();
    UIView::setBounds(b);
    if (old != bounds() && onBoundsDidChange)
        onBoundsDidChange(*this);
}

void UITextView::setFrame(const CGRect& f) {
    CGRect old = bounds();
    UIView::setFrame(f);
    // Compares the resulting bounds, not the frame, so a frame change that leaves the bounds as
    // they were runs no hook.
    if (old != bounds() && onBoundsDidChange)
        onBoundsDidChange(*this);
}

bool UITextView::becomeFirstResponder() {
    if (isFirstResponder())
        return true;
    if (!canBecomeFirstResponder() || !window())
        return false;
    auto keep = selfAs<UITextView>();
    auto d = delegate();
    if (d && !d->textViewShouldBeginEditing(*this))
        return false;
    if (!UIView::becomeFirstResponder())
        return false;
    // A view that is only selectable still becomes first responder, but does not bring up the
    // keyboard.
    if (isEditable)
        UIKeyboard::shared().inputDidBecomeFirstResponder(keyboardType);
    if (d)
        d->textViewDidBeginEditing(*this);
    return true;
}

bool UITextView::resignFirstResponder() {
    if (!isFirstResponder())
        return true;
    auto keep = selfAs<UITextView>();
    auto d = delegate();
    if (d && !d->textViewShouldEndEditing(*this))
        return false;
    UIView::resignFirstResponder();
    UIKeyboard::shared().inputDidResignFirstResponder();
    if (d)
        d->textViewDidEndEditing(*this);
    return true;
}

bool UITextView::replace(NSRange range, const std::string& replacement) {
    if (!isEditable)
        return false;
    auto keep = selfAs<UITextView>();
    auto d = delegate();
    if (d && !d->shouldChangeText(*this, range, replacement))
        return false;
    text_ = replacingRange(text_, range, replacement);
    setNeedsDisplay();
    // Listeners hear of an edit in a fixed order, with the new text already stored: hook,
    // delegate, notification.
    textChanged();
    if (d)
        d->textViewDidChange(*this);
    Foundation::NotificationCenter::defaultCenter().post(UITextViewTextDidChangeNotification, this);
    return true;
}

bool UITextView::simulateTyping(const std::string& text) {
    bool any = false;
    for (char32_t c : decodeUTF8(text))
        any = replace({utf16Length(text_), 0}, encodeUTF8(c)) || any;
    return any;
}

bool UITextView::simulatePaste(const std::string& text) {
    return replace({utf16Length(text_), 0}, text);
}

bool UITextView::simulateDelete() {
    if (text_.empty())
        return false;
    return replace(lastScalarRange(text_), "");
}

void UITextView::touchesEnded(const UITouchSet& touches, const UIEvent& event) {
    // A touch ending inside is used up here; others go on to the base class.
    if (!touches.empty() && bounds().contains(touches.front()->location(selfAs<UIView>())))
        becomeFirstResponder();
    else
        UIView::touchesEnded(touches, event);
}

}  // namespace UIKit
