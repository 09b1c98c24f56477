#pragma once
// Adopted by a presented screen (or the visible screen of a presented navigation controller) that wants
// a say in tap and swipe dismissals.

namespace lvt {

class PresenterDelegate {
  public:
    virtual ~PresenterDelegate() = default;
    // Whether a tap or a swipe may dismiss the presentation now.
    virtual bool presenterShouldDismiss(bool keyboardShowing) = 0;
};

}  // namespace lvt
