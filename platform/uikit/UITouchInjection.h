#pragma once
// Touch injection for tests (and a desktop's mouse). A touch begins at a window point: the window
// hit-tests it, and the touch goes to the recognizers of the hit view and its ancestors, nearest first
// (a scroll view's own pan before the recognizers added to it), and to the hit view (its touchesBegan...
// through the responder chain). When the hit view is an enabled control, it tracks the touch itself and
// only the pans of the scroll views around it see the touch besides (buttons beat ancestor taps; a drag
// that begins on a button still scrolls); on a disabled control, only those pans see it (a tap there does
// nothing at all). Touches are dropped while the application ignores interaction events (during
// transitions). Injection runs synchronously; event timestamps step by `stepDuration` from the run
// loop's clock, or are the clock's time when it has moved further (for a touch made in real time, or one
// held while a test advances the clock).

#include <memory>
#include <vector>

#include "uikit/UIGeometry.h"
#include "uikit/UIGestureRecognizer.h"
#include "uikit/UIView.h"
#include "uikit/UIWindow.h"

namespace UIKit {

enum class TouchEnd { ended, cancelled, none };

class TouchSequence {
  public:
    // Begins a touch at a window point of `window` (the key window when null).
    explicit TouchSequence(CGPoint windowPoint, std::shared_ptr<UIWindow> window = nullptr);
    ~TouchSequence();
    TouchSequence(const TouchSequence&) = delete;
    TouchSequence& operator=(const TouchSequence&) = delete;

    // False when the touch was dropped (no window, nothing hit, or interaction ignored).
    bool isActive() const { return active_; }
    std::shared_ptr<UIView> hitView() const { return hit_; }
    const std::shared_ptr<UITouch>& touch() const { return touch_; }

    void moveTo(CGPoint windowPoint);
    // Moves by (dx, dy) from the start.
    void moveBy(CGPoint translation);
    void end();
    void cancel();

    static inline double stepDuration = 1.0 / 60.0;

  private:
    void deliver(UITouchPhase phase);
    void resolve();
    double nextTimestamp();

    bool active_ = false;
    bool finished_ = false;
    std::shared_ptr<UIWindow> window_;
    std::shared_ptr<UIView> hit_;
    std::shared_ptr<UITouch> touch_;
    std::vector<std::shared_ptr<UIGestureRecognizer>> recognizers_;
    bool viewCancelled_ = false;
    CGPoint start_;
    double time_ = 0;
};

class TouchInjector {
  public:
    // Taps at a window point (key window when none given). Returns whether a view took the touch.
    static bool tap(CGPoint windowPoint, const std::shared_ptr<UIWindow>& window = nullptr);
    // Taps the centre of the visible part of `view` (which must be in a window).
    static bool tap(const std::shared_ptr<UIView>& view);
    // A touch from the centre of `view` through the given translations, then ended or cancelled.
    static bool pan(const std::shared_ptr<UIView>& view, const std::vector<CGPoint>& translations,
                    TouchEnd end = TouchEnd::ended);
    // A pan from an explicit window point.
    static bool pan(CGPoint windowStart, const std::vector<CGPoint>& translations,
                    TouchEnd end = TouchEnd::ended, const std::shared_ptr<UIWindow>& window = nullptr);
    // A 100-point stroke from the centre of `view` in one direction, in six steps.
    static bool swipe(const std::shared_ptr<UIView>& view, UISwipeGestureRecognizerDirection direction);
    // Holds a touch on `view`'s centre while the run loop's clock advances by `duration`.
    static bool longPress(const std::shared_ptr<UIView>& view, double duration);
    // The window point of `view`'s centre.
    static CGPoint centerInWindow(const std::shared_ptr<UIView>& view);
};

}  // namespace UIKit
