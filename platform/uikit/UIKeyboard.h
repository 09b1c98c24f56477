#pragma once
// The keyboard simulator. When a text input in a window becomes first responder with no keyboard up,
// UIKeyboardWillShowNotification is posted at once with the begin frame (0, S, W, k), the end frame
// (0, S - k, W, k) and a duration of 0.25 s (S, W: the screen's height and width; k: the keyboard's
// height, 260 points, or 216 for a number pad); UIKeyboardDidShowNotification follows 0.25 s later on
// the run loop's clock. When the input resigns, or leaves the window, with no other input taking over,
// the will-hide and did-hide pair is posted with the frames the other way round. Frames are
// CoreGraphics::CGRect values and the duration a double in the user info.

#include <memory>
#include <string>

#include "uikit/UIGeometry.h"

namespace UIKit {

class UIResponder;

inline const std::string UIKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline const std::string UIKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline const std::string UIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline const std::string UIKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
inline const std::string UIKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline const std::string UIKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline const std::string UIKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
inline const std::string UIKeyboardAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";

enum class UIKeyboardType {
    defaultType,
    asciiCapable,
    numbersAndPunctuation,
    URL,
    numberPad,
    phonePad,
    emailAddress,
    decimalPad
};

class UIKeyboard {
  public:
    static UIKeyboard& shared();

    bool isVisible() const { return visible_; }
    // The frame on screen while visible (zero otherwise).
    CGRect frame() const;
    CGFloat height(UIKeyboardType type) const {
        return type == UIKeyboardType::numberPad ? numberPadHeight_ : height_;
    }
    void setHeight(CGFloat h) { height_ = h; }
    void setNumberPadHeight(CGFloat h) { numberPadHeight_ = h; }
    static constexpr double animationDuration = 0.25;

    // Text inputs report their focus changes here.
    void inputDidBecomeFirstResponder(UIKeyboardType type);
    void inputDidResignFirstResponder();
    // While set, a resignation is a hand-over to another input and the keyboard stays up.
    void setHandingOver(bool h) { handingOver_ = h; }

    void reset();

  private:
    UIKeyboard() = default;
    void post(bool show);

    bool visible_ = false;
    bool handingOver_ = false;
    CGFloat height_ = 260;
    CGFloat numberPadHeight_ = 216;
    CGFloat shownHeight_ = 0;
};

}  // namespace UIKit
