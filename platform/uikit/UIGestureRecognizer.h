#pragma once
// Gesture recognizers. Touches reach the recognizers of the hit view and its ancestors, nearest first
// (see UITouchInjection.h). A recognizer that recognizes makes the others fail, unless its delegate
// allows recognizing together; with cancelsTouchesInView the hit view then gets touchesCancelled.
//
// Tap: recognized when the touch ends within 10 points of where it began. Pan: begins once the touch
// has moved 10 points from where it began, then changes with each move; translation is the distance from
// the start (y down), velocity the last step over its duration. Swipe: recognized at the end when the touch
// went 30 points or more mostly in one of the allowed directions. Long press: begins after
// minimumPressDuration on the run loop's clock with the touch still down.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uikit/UIEvent.h"
#include "uikit/UIGeometry.h"

namespace UIKit {

class UIView;
class UIGestureRecognizer;

enum class UIGestureRecognizerState { possible, began, changed, ended, cancelled, failed };

class UIGestureRecognizerDelegate {
  public:
    virtual ~UIGestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(UIGestureRecognizer&) { return true; }
    virtual bool gestureRecognizerShouldReceiveTouch(UIGestureRecognizer&, const UITouch&) { return true; }
    virtual bool shouldRecognizeSimultaneously(UIGestureRecognizer&, UIGestureRecognizer&) { return false; }
};

class UIGestureRecognizer : public std::enable_shared_from_this<UIGestureRecognizer> {
  public:
    using Action = std::function<void(UIGestureRecognizer&)>;

    UIGestureRecognizer() = default;
    explicit UIGestureRecognizer(Action action) { addAction(std::move(action)); }
    virtual ~UIGestureRecognizer() = default;
    // The name the class is declared with.
    virtual std::string className() const;

    void addAction(Action action) { actions_.push_back(std::move(action)); }
    // Target-action with a weakly held target.
    template <class T>
    void addTarget(const std::shared_ptr<T>& target, void (T::*action)(UIGestureRecognizer&)) {
        std::weak_ptr<T> weak = target;
        addAction([weak, action](UIGestureRecognizer& g) {
            if (auto t = weak.lock())
                ((*t).*action)(g);
        });
    }
    void removeAllActions() { actions_.clear(); }

    UIGestureRecognizerState state() const { return state_; }
    std::shared_ptr<UIView> view() const { return view_.lock(); }
    bool isEnabled() const { return enabled_; }
    // Disabling a recognizer mid-gesture cancels it.
    void setEnabled(bool e);
    bool cancelsTouchesInView = true;
    bool delaysTouchesBegan = false;
    std::shared_ptr<UIGestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIGestureRecognizerDelegate>& d) { delegate_ = d; }

    // The touch location (the centroid of one touch) in `view`; window coordinates for null.
    CGPoint location(const std::shared_ptr<UIView>& view) const;
    std::size_t numberOfTouches() const { return touch_ ? 1 : 0; }

    // Touch delivery (the touch dispatcher calls these).
    virtual void touchesBegan(const std::shared_ptr<UITouch>& touch, const UIEvent& event);
    virtual void touchesMoved(const std::shared_ptr<UITouch>& touch, const UIEvent& event);
    virtual void touchesEnded(const std::shared_ptr<UITouch>& touch, const UIEvent& event);
    virtual void touchesCancelled(const std::shared_ptr<UITouch>& touch, const UIEvent& event);
    // Back to possible after a gesture, ready for the next touch.
    virtual void reset();
    // Another recognizer won: this one fails (or, once begun, is cancelled).
    void failOrCancel();
    bool hasRecognized() const {
        return state_ == UIGestureRecognizerState::began || state_ == UIGestureRecognizerState::changed ||
               state_ == UIGestureRecognizerState::ended;
    }
    bool isFinished() const {
        return state_ == UIGestureRecognizerState::ended || state_ == UIGestureRecognizerState::cancelled ||
               state_ == UIGestureRecognizerState::failed;
    }

  protected:
    // Moves to `state` and, for began/changed/ended/cancelled, sends the actions. Asks the delegate
    // before beginning (or recognizing a discrete gesture); a refusal fails the gesture.
    void transition(UIGestureRecognizerState state);
    std::shared_ptr<UITouch> touch_;
    CGPoint startInWindow_;

  private:
    friend class UIView;
    // A scroll view's own pan belongs to it without being among its recognizers.
    friend class UIScrollView;
    std::vector<Action> actions_;
    UIGestureRecognizerState state_ = UIGestureRecognizerState::possible;
    std::weak_ptr<UIView> view_;
    bool enabled_ = true;
    std::weak_ptr<UIGestureRecognizerDelegate> delegate_;
};

class UITapGestureRecognizer : public UIGestureRecognizer {
  public:
    using UIGestureRecognizer::UIGestureRecognizer;
    int numberOfTapsRequired = 1;
    int numberOfTouchesRequired = 1;
    void touchesMoved(const std::shared_ptr<UITouch>& touch, const UIEvent& event) override;
    void touchesEnded(const std::shared_ptr<UITouch>& touch, const UIEvent& event) override;
};

class UIPanGestureRecognizer : public UIGestureRecognizer {
  public:
    using UIGestureRecognizer::UIGestureRecognizer;
    // Points the touch moves before the pan begins.
    static constexpr CGFloat hysteresis = 10;
    // In the coordinates of `view` (window for null): the distance moved since the start (or the
    // last setTranslation).
    CGPoint translation(const std::shared_ptr<UIView>& view) const;
    void setTranslation(CGPoint translation, const std::shared_ptr<UIView>& view);
    // Points per second of the last step.
    CGPoint velocity(const std::shared_ptr<UIView>& view) const;
    void touchesBegan(const std::shared_ptr<UITouch>& touch, const UIEvent& event) override;
    void touchesMoved(const std::shared_ptr<UITouch>& touch, const UIEvent& event) override;
    void touchesEnded(const std::shared_ptr<UITouch>& touch, const UIEvent& event) override;
    void touchesCancelled(const std::shared_ptr<UITouch>& touch, const UIEvent& event) override;
    void reset() override;

  private:
    CGPoint origin_;  // window point translation counts from
    CGPoint lastPoint_;
    double lastTime_ = 0;
    CGPoint velocity_;
};

// Pans that start at the left edge (20 points) of the view.
class UIScreenEdgePanGestureRecognizer : public UIPanGestureRecognizer {
  public:
    using UIPanGestureRecognizer::UIPanGestureRecognizer;
    void touchesBegan(const std::shared_ptr<UITouch>& touch, const UIEvent& event) override;
};

enum UISwipeGestureRecognizerDirection : unsigned {
    UISwipeGestureRecognizerDirectionRight = 1,
    UISwipeGestureRecognizerDirectionLeft = 2,
    UISwipeGestureRecognizerDirectionUp = 4,
    UISwipeGestureRecognizerDirectionDown = 8,
};

class UISwipeGestureRecognizer : public UIGestureRecognizer {
  public:
    using UIGestureRecognizer::UIGestureRecognizer;
    unsigned direction = UISwipeGestureRecognizerDirectionRight;
    void touchesEnded(const std::shared_ptr<UITouch>& touch, const UIEvent& event) override;
};

class UILongPressGestureRecognizer : public UIGestureRecognizer {
  public:
    using UIGestureRecognizer::UIGestureRecognizer;
    double minimumPressDuration = 0.5;
    CGFloat allowableMovement = 10;
    void touchesBegan(const std::shared_ptr<UITouch>& touch, const UIEvent& event) override;
    void touchesMoved(const std::shared_ptr<UITouch>& touch, const UIEvent& event) override;
    void touchesEnded(const std::shared_ptr<UITouch>& touch, const UIEvent& event) override;
    void reset() override;

  private:
    std::uint64_t timer_ = 0;
};

}  // namespace UIKit
