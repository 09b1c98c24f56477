/*
 * Draws one line of text with an optional border and side views, and runs the field's editing as
 * first responder. Typing, pasting and deleting all go through replace, which asks the delegate,
 * changes the text and then tells listeners; setText skips that path. layoutSubviews places the
 * side views and textArea derives the text's space from their frames, so drawing relies on layout
 * having run. Gaining or losing first responder asks for both redraw and layout, because the side
 * views shown and the cut of long text depend on isEditing.
 */
#include "uikit/UITextField.h"

#include <optional>

#include "foundation/NotificationCenter.h"
#include "uikit/NSTextLayout.h"
#include "uikit/UIEvent.h"
#include "uikit/UIGraphics.h"

namespace UIKit {

void UITextField::setText(std::string text) {
    if (text == text_)
        return;
    text_ = std::move(text);
    setNeedsDisplay();
}

void UITextField::setLeftView(std::shared_ptr<UIView> v) {
    if (v == leftView_)
        return;
    if (leftView_)
        leftView_->removeFromSuperview();
    // Null just takes the old view away; a new view gets its place in the next layout pass.
    leftView_ = std::move(v);
    if (leftView_)
        addSubview(leftView_);
    setNeedsLayout();
    setNeedsDisplay();
}

void UITextField::setRightView(std::shared_ptr<UIView> v) {
    if (v == rightView_)
        return;
    if (rightView_)
        rightView_->removeFromSuperview();
    rightView_ = std::move(v);
    if (rightView_)
        addSubview(rightView_);
    setNeedsLayout();
    setNeedsDisplay();
}

bool UITextField::drawsBorder() const {
    return borderStyle == UITextBorderStyle::roundedRect || borderStyle == UITextBorderStyle::line ||
           borderStyle == UITextBorderStyle::bezel;
}

// A visible side view's edge replaces the border inset on its side. In a bordered field 200 wide
// the text runs from 7 to 193; a left view ending at 30 makes it start there with width 163, and a
// right view starting at 180 then cuts the width to 150.
CGRect UITextField::textArea() const {
    CGRect area = drawsBorder() ? bounds().insetBy(7, 0) : bounds();
    if (leftView_ && !leftView_->isHidden())
        area = {leftView_->frame().maxX(), area.minY(), area.maxX() - leftView_->frame().maxX(),
                area.height()};
    if (rightView_ && !rightView_->isHidden())
        area.size.width = std::max<CGFloat>(0, rightView_->frame().minX() - area.minX());
    return area;
}

void UITextField::draw(const CGRect&) {
    CGContext* context = UIGraphicsGetCurrentContext();
    if (!context)
        return;
    using Kind = CoreGraphics::CGPathElement::Kind;
    if (drawsBorder()) {
        // The stroke is 1 wide and centred on its path, so half a point of inset keeps it wholly
        // inside the bounds.
        const CGRect edge = bounds().insetBy(0.5, 0.5);
        const CGFloat radius = borderStyle == UITextBorderStyle::roundedRect ? 5 : 0;
        context->setFillColor(UIColor::white().cgColor());
        context->addPath({{{Kind::roundedRect, {}, edge, radius}}});
        context->fillPath();
        // Filling uses up the current path, so the stroke needs it added again.
        context->addPath({{{Kind::roundedRect, {}, edge, radius}}});
        context->setStrokeColor(UIColor::white(0.8).cgColor());
        context->setLineWidth(1);
        context->strokePath();
    }
    const CGRect area = textArea();
    const UIFont f = font.value_or(UIFont::systemFont(17));
    NSAttributedString shown;
    UIColor colour = textColor.value_or(UIColor::black());
    if (!text_.empty()) {
        std::string dots;
        // Counts decoded characters, not bytes: a precomposed "é" takes two bytes in UTF-8 but
        // gives one dot.
        if (isSecureTextEntry)
            for (std::size_t i = 0, n = decodeUTF8(text_).size(); i < n; ++i)
                dots += "\u2022";
        shown = NSAttributedString(isSecureTextEntry ? dots : text_);
    } else if (attributedPlaceholder) {
        shown = *attributedPlaceholder;
    } else if (placeholder) {
        shown = NSAttributedString(*placeholder);
        colour = UIColor(0.24, 0.24, 0.26, 0.3);
    }
    if (shown.empty() || !(area.size.width > 0))
        return;
    // While typed into, a text too wide for the field shows its end, where the typing goes, clipped at the
    // field's start; otherwise it shows its start, cut with an ellipsis.
    NSTextLayout::Options options;
    options.maximumLines = 1;
    // Laid out before options.width is set, to learn the text's natural width for the comparison
    // below.
    NSTextLayout unwrapped(shown, f, options);
    const bool showsEnd = isEditing() && !text_.empty() && unwrapped.size().width > area.size.width;
    options.width = area.size.width;
    options.truncation = NSTextLayout::Truncation::tail;
    options.alignment = textAlignment;
    std::optional<NSTextLayout> fitted;
    if (!showsEnd)
        fitted.emplace(shown, f, options);
    const NSTextLayout& layout = fitted ? *fitted : unwrapped;
    // Lines up the text's end with the area's end: text 250 wide in an area from 7 to 193 starts
    // at -57, and the clip hides what lies left of 7. Fitted text starts at the area's edge
    // because the layout itself applies the alignment.
    const CGFloat x = showsEnd ? area.maxX() - layout.size().width : area.minX();
    context->saveGState();
    context->clip(area);
    layout.draw(*context, {x, area.midY() - layout.size().height / 2}, colour.cgColor());
    context->restoreGState();
}

void UITextField::layoutSubviews() {
    UIControl::layoutSubviews();
    // Taken before the side views are hidden, shown or moved, as textArea reads their current
    // state.
    const CGRect before = textArea();
    auto place = [this](const std::shared_ptr<UIView>& v, UITextFieldViewMode mode, bool left) {
        if (!v)
            return;
        bool shown = mode == UITextFieldViewMode::always ||
                     (mode == UITextFieldViewMode::whileEditing && isEditing()) ||
                     (mode == UITextFieldViewMode::unlessEditing && !isEditing());
        v->setHidden(!shown);
        CGSize s = v->bounds().size;
        CGFloat x = left ? 0 : bounds().size.width - s.width;
        // Keeps the view's own size and centres it vertically: a view 20 high in a field 44 high
        // gets y = 12.
        v->setFrame({x, (bounds().size.height - s.height) / 2, s.width, s.height});
    };
    place(leftView_, leftViewMode, true);
    place(rightView_, rightViewMode, false);
    if (textArea() != before)  // the side views moved the text
        setNeedsDisplay();
}

bool UITextField::canBecomeFirstResponder() const {
    return isEnabled() && !isHidden();
}

bool UITextField::becomeFirstResponder() {
    if (isFirstResponder())
        return true;
    if (!canBecomeFirstResponder() || !window())
        return false;
    // Holds the field alive through the callbacks below, which may drop the last other reference
    // to it.
    auto keep = selfAs<UITextField>();
    auto d = delegate();
    if (d && !d->textFieldShouldBeginEditing(*this))
        return false;
    if (!UIControl::becomeFirstResponder())
        return false;
    // Clears the text directly, so neither the change check nor the editing-changed event runs for
    // it. It comes after the delegate and the base class have agreed, so a refused start leaves
    // the text alone.
    if (clearsOnBeginEditing)
        text_.clear();
    setNeedsDisplay();
    UIKeyboard::shared().inputDidBecomeFirstResponder(keyboardType);
    if (d)
        d->textFieldDidBeginEditing(*this);
    sendActions(UIControlEventEditingDidBegin);
    setNeedsLayout();
    return true;
}

bool UITextField::resignFirstResponder() {
    if (!isFirstResponder())
        return true;
    auto keep = selfAs<UITextField>();
    auto d = delegate();
    // A refusal returns before anything changes: the field stays first responder and the keyboard
    // is not told.
    if (d && !d->textFieldShouldEndEditing(*this))
        return false;
    UIControl::resignFirstResponder();
    setNeedsDisplay();
    UIKeyboard::shared().inputDidResignFirstResponder();
    if (d)
        d->textFieldDidEndEditing(*this);
    sendActions(UIControlEventEditingDidEnd);
    setNeedsLayout();
    return true;
}

bool UITextField::replace(NSRange range, const std::string& replacement) {
    auto keep = selfAs<UITextField>();
    if (auto d = delegate(); d && !d->shouldChangeCharacters(*this, range, replacement))
        return false;
    // The text changes before the event and the notification go out, so listeners that read the
    // field see the new value.
    text_ = replacingRange(text_, range, replacement);
    setNeedsDisplay();
    sendActions(UIControlEventEditingChanged);
    Foundation::NotificationCenter::defaultCenter().post(UITextFieldTextDidChangeNotification, this);
    return true;
}

bool UITextField::simulateTyping(const std::string& text) {
    bool any = false;
    for (char32_t c : decodeUTF8(text))
        any = replace({utf16Length(text_), 0}, encodeUTF8(c)) || any;
    return any;
}

bool UITextField::simulatePaste(const std::string& text) {
    return replace({utf16Length(text_), 0}, text);
}

bool UITextField::simulateDelete() {
    // With nothing to delete, the delegate is not asked.
    if (text_.empty())
        return false;
    return replace(lastScalarRange(text_), "");
}

// Leaves the text and the first responder state alone; the delegate's answer, or true without a
// delegate, decides whether the events are sent.
bool UITextField::simulateReturn() {
    auto keep = selfAs<UITextField>();
    bool result = true;
    if (auto d = delegate())
        result = d->textFieldShouldReturn(*this);
    if (result)
        sendActions(UIControlEventEditingDidEndOnExit | UIControlEventPrimaryActionTriggered);
    return result;
}

void UITextField::touchesEnded(const UITouchSet& touches, const UIEvent& event) {
    // Worked out before the base class handles the touch, so that nothing done there can change
    // the answer.
    bool inside = !touches.empty() && bounds().contains(touches.front()->location(selfAs<UIView>()));
    UIControl::touchesEnded(touches, event);
    if (inside && isEnabled())
        becomeFirstResponder();
}

std::optional<std::string> UITextField::dumpText() const {
    if (!text_.empty()) {
        if (!isSecureTextEntry)
            return text_;
        std::string dots;
        for (std::size_t i = 0; i < decodeUTF8(text_).size(); ++i)
            dots += "\u2022";
        return dots;
    }
    // The parentheses tell a placeholder from entered text in a dump.
    if (placeholder)
        return "(" + *placeholder + ")";
    return std::nullopt;
}

}  // namespace UIKit
