#pragma once
// What a person does to the screen from a desktop: touches at window points (a mouse press, its moves
// and its release), taps, strokes, scrolling the scroll view under a point, typing into the focused
// field, deleting from it, submitting it, and going back (dismissing what is presented over the screen,
// else closing an open drawer, else popping the frontmost navigation stack). The window and the
// terminal both act through it, on the key window.

#include <memory>
#include <string>

#include "uikit/UIGeometry.h"

namespace UIKit {
class TouchSequence;
class UISlider;
class UIView;
class UIWindow;
}  // namespace UIKit

namespace lvt {

class ScreenActions {
  public:
    enum class Direction { left, right, up, down };

    ScreenActions();
    ~ScreenActions();
    ScreenActions(const ScreenActions&) = delete;
    ScreenActions& operator=(const ScreenActions&) = delete;

    // The key window, or null before the app has made one.
    static std::shared_ptr<UIKit::UIWindow> window();

    // One touch at a time: a press while one is down ends that one where it last was.
    void press(UIKit::CGPoint point);
    void move(UIKit::CGPoint point);
    void release(UIKit::CGPoint point);
    void cancelTouch();
    bool isTouching() const { return touch_ != nullptr; }

    // Each returns whether anything took it.
    static bool tap(UIKit::CGPoint point);
    static bool tap(const std::shared_ptr<UIKit::UIView>& view);
    // A 100-point stroke through the middle of the window.
    static bool swipe(Direction direction);
    // Moves the content of the innermost scroll view under `point` that can move along the delta by
    // `delta` points (positive: towards the end of the content), as a drag would.
    static bool scroll(UIKit::CGPoint point, UIKit::CGPoint delta);
    // Drags the slider's thumb along its track until the slider reads `value` (within its range), as a
    // finger would: the slider sends what it sends for a drag (its value changes as the touch moves, and
    // once more as it ends). False when the touch did not reach the slider.
    static bool slide(const std::shared_ptr<UIKit::UISlider>& slider, float value);
    static bool type(const std::string& text);
    // Deletes the character before the end of the focused field, as Backspace does; false when it is
    // empty, refuses or nothing is focused.
    static bool deleteBackward();
    static bool submit();
    static bool goBack();

  private:
    std::unique_ptr<UIKit::TouchSequence> touch_;
};

}  // namespace lvt
