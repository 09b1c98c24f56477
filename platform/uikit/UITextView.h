/*
 * Declares a text view together with its delegate interface and the container settings that shape
 * its layout. The values that draw reads are UIDrawnProperty members tied to the view, while flags
 * such as isEditable are plain fields consulted when an edit or a focus change is tried. Simulated
 * edits meet in the private replace, and text changes from either source meet in textChanged.
 */
#pragma once
// A multi-line text view. Text set in code bypasses the delegate; simulated user edits ask the delegate's
// change check (UTF-16 range) and, when applied, call textViewDidChange. The installable hooks run after
// every bounds change and every text change (code or user).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "uikit/NSAttributedString.h"
#include "uikit/UIDrawnProperty.h"
#include "uikit/UIFont.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UIView.h"

namespace UIKit {

class UITextView;

// Posted with the view as its object after an applied user edit; setText does not post it.
inline const std::string UITextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";

// The questions default to true and the reports do nothing, so a delegate overrides just what it
// needs.
class UITextViewDelegate {
  public:
    virtual ~UITextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(UITextView&) { return true; }
    virtual void textViewDidBeginEditing(UITextView&) {}
    virtual bool textViewShouldEndEditing(UITextView&) { return true; }
    virtual void textViewDidEndEditing(UITextView&) {}
    virtual bool shouldChangeText(UITextView&, NSRange, const std::string& /*replacement*/) { return true; }
    virtual void textViewDidChange(UITextView&) {}
};

struct NSTextContainer {
    // Taken off both the left and the right, so the default narrows the text by 10.
    CGFloat lineFragmentPadding = 5;
    CGSize size;
    int maximumNumberOfLines = 0;
    friend bool operator==(const NSTextContainer&, const NSTextContainer&) = default;
};

class UITextView : public UIView {
  public:
    using UIView::UIView;

    std::string text() const { return text_; }
    void setText(std::string text);
    UIDrawnProperty<std::optional<UIFont>> font{this};
    UIDrawnProperty<std::optional<UIColor>> textColor{this};
    UIDrawnProperty<NSTextAlignment> textAlignment{this, NSTextAlignment::natural};
    bool isEditable = true;
    bool isSelectable = true;
    bool isScrollEnabled = true;
    UIKeyboardType keyboardType = UIKeyboardType::defaultType;
    UIDrawnProperty<NSTextContainer> textContainer{this};
    // In the order top, left, bottom, right.
    UIDrawnProperty<UIEdgeInsets> textContainerInset{this, {8, 0, 8, 0}};

    std::shared_ptr<UITextViewDelegate> delegate() const { return delegate_.lock(); }
    // Held weakly, so the caller must keep the delegate alive; once it is gone, edits go ahead
    // unasked.
    void setDelegate(const std::shared_ptr<UITextViewDelegate>& d) { delegate_ = d; }

    std::function<void(UITextView&)> onBoundsDidChange;
    // Runs before the delegate's textViewDidChange.
    std::function<void(UITextView&)> onTextDidChange;

    bool isTextInput() const override { return true; }
    bool canBecomeFirstResponder() const override { return isEditable || isSelectable; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // True if at least one character was accepted.
    bool simulateTyping(const std::string& text);
    bool simulatePaste(const std::string& text);
    bool simulateDelete();

    void setBounds(const CGRect& bounds) override;
    void setFrame(const CGRect& frame) override;
    void touchesEnded(const UITouchSet& touches, const UIEvent& event) override;
    std::optional<std::string> dumpText() const override { return text_; }
    // The text wrapped inside the container insets and padding, from the top.
    void draw(const CGRect& rect) override;

  private:
    // Returns false, with the text untouched, when the view is not editable or the delegate
    // refuses.
    bool replace(NSRange range, const std::string& replacement);
    void textChanged();

    std::string text_;
    std::weak_ptr<UITextViewDelegate> delegate_;
};

}  // namespace UIKit
