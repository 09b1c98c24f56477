#pragma once
// A one-line text field. Text set in code bypasses the delegate and sends no event. Simulated user
// edits (typing, one check per character; paste; delete; return) ask the delegate's change check with
// the UTF-16 range and apply only on true, then send .editingChanged and post
// UITextFieldTextDidChangeNotification. A tap makes it first responder (in a window), which brings up the
// keyboard (see UIKeyboard.h). Secure fields never show their text in dumps.

#include <memory>
#include <optional>
#include <string>

#include "uikit/NSAttributedString.h"
#include "uikit/UIControl.h"
#include "uikit/UIDrawnProperty.h"
#include "uikit/UIFont.h"
#include "uikit/UIKeyboard.h"

namespace UIKit {

class UITextField;

inline const std::string UITextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";

enum class UITextBorderStyle { none, line, bezel, roundedRect };
enum class UITextFieldViewMode { never, whileEditing, unlessEditing, always };
enum class UIReturnKeyType { defaultType, go, google, join, next, route, search, send, done };

class UITextFieldDelegate {
  public:
    virtual ~UITextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(UITextField&) { return true; }
    virtual void textFieldDidBeginEditing(UITextField&) {}
    virtual bool textFieldShouldEndEditing(UITextField&) { return true; }
    virtual void textFieldDidEndEditing(UITextField&) {}
    virtual bool shouldChangeCharacters(UITextField&, NSRange, const std::string& /*replacement*/) {
        return true;
    }
    virtual bool textFieldShouldReturn(UITextField&) { return true; }
    virtual bool textFieldShouldClear(UITextField&) { return true; }
};

class UITextField : public UIControl {
  public:
    using UIControl::UIControl;

    std::string text() const { return text_; }
    void setText(std::string text);
    UIDrawnProperty<std::optional<std::string>> placeholder{this};
    UIDrawnProperty<std::optional<NSAttributedString>> attributedPlaceholder{this};
    UIDrawnProperty<std::optional<UIFont>> font{this};
    UIDrawnProperty<std::optional<UIColor>> textColor{this};
    UIDrawnProperty<NSTextAlignment> textAlignment{this, NSTextAlignment::natural};
    UIDrawnProperty<UITextBorderStyle> borderStyle{this, UITextBorderStyle::none};
    UIDrawnProperty<bool> isSecureTextEntry{this, false};
    UIKeyboardType keyboardType = UIKeyboardType::defaultType;
    UIReturnKeyType returnKeyType = UIReturnKeyType::defaultType;
    bool clearsOnBeginEditing = false;
    UITextFieldViewMode clearButtonMode = UITextFieldViewMode::never;

    std::shared_ptr<UIView> leftView() const { return leftView_; }
    void setLeftView(std::shared_ptr<UIView> v);
    std::shared_ptr<UIView> rightView() const { return rightView_; }
    void setRightView(std::shared_ptr<UIView> v);
    UITextFieldViewMode leftViewMode = UITextFieldViewMode::never;
    UITextFieldViewMode rightViewMode = UITextFieldViewMode::never;

    std::shared_ptr<UITextFieldDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UITextFieldDelegate>& d) { delegate_ = d; }
    bool isEditing() const { return isFirstResponder(); }

    bool isTextInput() const override { return true; }
    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // Simulated user edits. Each returns whether the change was applied.
    bool simulateTyping(const std::string& text);
    bool simulatePaste(const std::string& text);
    bool simulateDelete();
    bool simulateReturn();

    void touchesEnded(const UITouchSet& touches, const UIEvent& event) override;
    void layoutSubviews() override;
    // The border of its style, then the text (a dot per character when secure) or else the placeholder
    // in grey, on one line between the side views, centred vertically and truncated at the end.
    void draw(const CGRect& rect) override;
    std::optional<std::string> dumpText() const override;

  private:
    bool replace(NSRange range, const std::string& replacement);
    bool drawsBorder() const;
    // Where the text goes: within the border, between the side views as they are placed.
    CGRect textArea() const;

    std::string text_;
    std::shared_ptr<UIView> leftView_;
    std::shared_ptr<UIView> rightView_;
    std::weak_ptr<UITextFieldDelegate> delegate_;
};

}  // namespace UIKit
