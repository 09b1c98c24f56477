/*
 * Simulates the on-screen keyboard as a small state machine driven by the focus reports of text
 * inputs. Gaining focus brings it up and losing focus takes it down; each change posts a will
 * notification at once and a did notification later through the main run loop. One process-wide
 * instance holds the state.
 */
#include "uikit/UIKeyboard.h"

#include "foundation/NotificationCenter.h"
#include "foundation/ProcessReset.h"
#include "foundation/RunLoop.h"
#include "uikit/UIScreen.h"

namespace UIKit {

UIKeyboard& UIKeyboard::shared() {
    static auto* k = [] {
        auto* kb = new UIKeyboard();
        Foundation::ProcessReset::add("UIKit.UIKeyboard", [kb] { kb->reset(); });
        return kb;
    }();
    return *k;
}

void UIKeyboard::reset() {
    *this = UIKeyboard();
}

CGRect UIKeyboard::frame() const {
    if (!visible_)
        return {};
    CGRect screen = UIScreen::main().bounds();
    return {0, screen.size.height - shownHeight_, screen.size.width, shownHeight_};
}

void UIKeyboard::inputDidBecomeFirstResponder(UIKeyboardType type) {
    if (visible_)
        return;
    visible_ = true;
    // Kept for the whole showing, so the hide frames use the same height even if setHeight is
    // called in between.
    shownHeight_ = height(type);
    post(true);
}

void UIKeyboard::inputDidResignFirstResponder() {
    if (!visible_ || handingOver_)
        return;
    // Posted before the flag is cleared, so observers of the will-hide notification still see the
    // keyboard as visible, with its frame.
    post(false);
    visible_ = false;
}

void UIKeyboard::post(bool show) {
    CGRect screen = UIScreen::main().bounds();
    CGRect hidden{0, screen.size.height, screen.size.width, shownHeight_};
    CGRect shown{0, screen.size.height - shownHeight_, screen.size.width, shownHeight_};
    Foundation::UserInfo info{{UIKeyboardFrameBeginUserInfoKey, show ? hidden : shown},
                              {UIKeyboardFrameEndUserInfoKey, show ? shown : hidden},
                              {UIKeyboardAnimationDurationUserInfoKey, animationDuration},
                              {UIKeyboardAnimationCurveUserInfoKey, 7}};
    auto& center = Foundation::NotificationCenter::defaultCenter();
    center.post(show ? UIKeyboardWillShowNotification : UIKeyboardWillHideNotification, nullptr, info);
    std::string did = show ? UIKeyboardDidShowNotification : UIKeyboardDidHideNotification;
    // Captures copies, because the block runs after this call has returned.
    Foundation::RunLoop::main().asyncAfter(animationDuration, [did, info] {
        Foundation::NotificationCenter::defaultCenter().post(did, nullptr, info);
    });
}

}  // namespace UIKit
