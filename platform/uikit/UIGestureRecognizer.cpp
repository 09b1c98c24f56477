/*
 * Turns the touches delivered to a recognizer into state changes and action calls. The base class
 * holds the touch, its starting point and the state; the subclasses measure movement or time
 * against these and call transition, which asks the delegate and runs the actions. A failure
 * before recognition runs no actions. Distances that decide a gesture are measured in window
 * coordinates. After a gesture, reset has to run before the recognizer can start another, since a
 * start counts only from possible.
 */
#include "uikit/UIGestureRecognizer.h"

#include <cmath>

#include "foundation/RunLoop.h"
#include "foundation/TypeName.h"
#include "uikit/UIView.h"

namespace UIKit {

std::string UIGestureRecognizer::className() const {
    return Foundation::bareTypeName(typeid(*this));
}

namespace {
CGFloat distance(CGPoint a, CGPoint b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}
}  // namespace

void UIGestureRecognizer::setEnabled(bool e) {
    enabled_ = e;
    if (!e && (state_ == UIGestureRecognizerState::began || state_ == UIGestureRecognizerState::changed))
        transition(UIGestureRecognizerState::cancelled);
}

CGPoint UIGestureRecognizer::location(const std::shared_ptr<UIView>& view) const {
    CGPoint p = touch_ ? touch_->locationInWindow() : startInWindow_;
    return view ? view->convertPointFrom(p, nullptr) : p;
}

void UIGestureRecognizer::transition(UIGestureRecognizerState state) {
    // Discrete gestures such as tap and swipe go straight from possible to ended, so both targets
    // count as a start and need the delegate's consent.
    bool starting = state_ == UIGestureRecognizerState::possible &&
                    (state == UIGestureRecognizerState::began || state == UIGestureRecognizerState::ended);
    if (starting) {
        if (auto d = delegate(); d && !d->gestureRecognizerShouldBegin(*this)) {
            state_ = UIGestureRecognizerState::failed;
            return;
        }
    }
    state_ = state;
    if (state == UIGestureRecognizerState::failed || state == UIGestureRecognizerState::possible)
        return;
    // An action may release the last outside reference to this recognizer or change its action
    // list; the extra reference and the copied list keep the loop valid. shared_from_this requires
    // the recognizer to be owned by a shared_ptr.
    auto keep = shared_from_this();
    auto actions = actions_;
    for (auto& a : actions)
        if (a)
            a(*this);
}

void UIGestureRecognizer::touchesBegan(const std::shared_ptr<UITouch>& touch, const UIEvent&) {
    touch_ = touch;
    startInWindow_ = touch->locationInWindow();
}

void UIGestureRecognizer::touchesMoved(const std::shared_ptr<UITouch>&, const UIEvent&) {}
void UIGestureRecognizer::touchesEnded(const std::shared_ptr<UITouch>&, const UIEvent&) {
    if (state_ == UIGestureRecognizerState::possible)
        state_ = UIGestureRecognizerState::failed;
}
void UIGestureRecognizer::touchesCancelled(const std::shared_ptr<UITouch>&, const UIEvent&) {
    if (state_ == UIGestureRecognizerState::began || state_ == UIGestureRecognizerState::changed)
        transition(UIGestureRecognizerState::cancelled);
    else
        state_ = UIGestureRecognizerState::failed;
}

void UIGestureRecognizer::reset() {
    state_ = UIGestureRecognizerState::possible;
    touch_.reset();
}

void UIGestureRecognizer::failOrCancel() {
    if (state_ == UIGestureRecognizerState::began || state_ == UIGestureRecognizerState::changed)
        transition(UIGestureRecognizerState::cancelled);
    else if (state_ == UIGestureRecognizerState::possible)
        state_ = UIGestureRecognizerState::failed;
}

// --- Tap ---------------------------------------------------------------------------------------------

void UITapGestureRecognizer::touchesMoved(const std::shared_ptr<UITouch>& touch, const UIEvent&) {
    if (state() == UIGestureRecognizerState::possible &&
        distance(touch->locationInWindow(), startInWindow_) > 10)
        failOrCancel();
}

void UITapGestureRecognizer::touchesEnded(const std::shared_ptr<UITouch>& touch, const UIEvent&) {
    if (state() != UIGestureRecognizerState::possible)
        return;
    // The touch may end at a new position with no move before it, so the distance is checked
    // again; exactly 10 points still counts as a tap.
    if (distance(touch->locationInWindow(), startInWindow_) > 10) {
        failOrCancel();
        return;
    }
    transition(UIGestureRecognizerState::ended);
}

// --- Pan ---------------------------------------------------------------------------------------------

CGPoint UIPanGestureRecognizer::translation(const std::shared_ptr<UIView>& view) const {
    CGPoint now = touch_ ? touch_->locationInWindow() : lastPoint_;
    if (!view)
        return {now.x - origin_.x, now.y - origin_.y};
    // Both ends are converted and then subtracted, so the view's own offset drops out and only its
    // scale or rotation affects the result.
    CGPoint a = view->convertPointFrom(origin_, nullptr), b = view->convertPointFrom(now, nullptr);
    return {b.x - a.x, b.y - a.y};
}

// Places the origin so that the current position reads as t. With the touch at x 150 and t.x 0,
// the origin becomes 150, and a move to 170 then reads 20.
void UIPanGestureRecognizer::setTranslation(CGPoint t, const std::shared_ptr<UIView>& view) {
    CGPoint now = touch_ ? touch_->locationInWindow() : lastPoint_;
    if (view) {
        CGPoint local = view->convertPointFrom(now, nullptr);
        CGPoint originLocal{local.x - t.x, local.y - t.y};
        origin_ = view->convertPointTo(originLocal, nullptr);
    } else {
        origin_ = {now.x - t.x, now.y - t.y};
    }
}

CGPoint UIPanGestureRecognizer::velocity(const std::shared_ptr<UIView>& view) const {
    if (!view)
        return velocity_;
    // A velocity is a vector, so the converted zero point is subtracted to remove the view's
    // offset.
    CGPoint a = view->convertPointFrom({0, 0}, nullptr), b = view->convertPointFrom(velocity_, nullptr);
    return {b.x - a.x, b.y - a.y};
}

void UIPanGestureRecognizer::touchesBegan(const std::shared_ptr<UITouch>& touch, const UIEvent& event) {
    UIGestureRecognizer::touchesBegan(touch, event);
    lastPoint_ = startInWindow_;
    lastTime_ = event.timestamp();
    velocity_ = {};
}

void UIPanGestureRecognizer::touchesMoved(const std::shared_ptr<UITouch>& touch, const UIEvent& event) {
    if (isFinished())
        return;
    CGPoint p = touch->locationInWindow();
    if (state() == UIGestureRecognizerState::possible) {
        if (distance(p, startInWindow_) < hysteresis)
            return;
        // Counting from the touch's start includes the hysteresis distance: a first qualifying
        // move of 12 points reports a translation of 12, not 2.
        origin_ = startInWindow_;
    }
    // Moves inside the hysteresis left lastPoint_ and lastTime_ at the touch's start, so the first
    // velocity is the average since then: 12 points in 0.1 s gives 120 per second. With no time
    // elapsed the old velocity stays, which avoids dividing by zero.
    double dt = event.timestamp() - lastTime_;
    if (dt > 0)
        velocity_ = {(p.x - lastPoint_.x) / dt, (p.y - lastPoint_.y) / dt};
    lastPoint_ = p;
    lastTime_ = event.timestamp();
    if (state() == UIGestureRecognizerState::possible)
        transition(UIGestureRecognizerState::began);
    else
        transition(UIGestureRecognizerState::changed);
}

void UIPanGestureRecognizer::touchesEnded(const std::shared_ptr<UITouch>& touch, const UIEvent& event) {
    if (state() == UIGestureRecognizerState::began || state() == UIGestureRecognizerState::changed) {
        lastPoint_ = touch->locationInWindow();
        transition(UIGestureRecognizerState::ended);
    } else {
        UIGestureRecognizer::touchesEnded(touch, event);
    }
}

void UIPanGestureRecognizer::touchesCancelled(const std::shared_ptr<UITouch>& touch, const UIEvent& event) {
    lastPoint_ = touch->locationInWindow();
    UIGestureRecognizer::touchesCancelled(touch, event);
}

void UIPanGestureRecognizer::reset() {
    // The last translation stays readable after the gesture.
    if (touch_)
        lastPoint_ = touch_->locationInWindow();
    // This drops touch_, so the position had to be copied before it.
    UIGestureRecognizer::reset();
}

void UIScreenEdgePanGestureRecognizer::touchesBegan(const std::shared_ptr<UITouch>& touch,
                                                    const UIEvent& event) {
    UIPanGestureRecognizer::touchesBegan(touch, event);
    auto v = view();
    CGPoint local = v ? v->convertPointFrom(touch->locationInWindow(), nullptr) : touch->locationInWindow();
    // Failing here, while still possible, makes the later moves of this touch return early in the
    // pan's touchesMoved.
    if (local.x > 20)
        failOrCancel();
}

// --- Swipe -------------------------------------------------------------------------------------------

void UISwipeGestureRecognizer::touchesEnded(const std::shared_ptr<UITouch>& touch, const UIEvent&) {
    if (state() != UIGestureRecognizerState::possible)
        return;
    CGPoint p = touch->locationInWindow();
    CGFloat dx = p.x - startInWindow_.x, dy = p.y - startInWindow_.y;
    // Zero matches no bit of direction, so short movements fail. With dx 40 and dy -10 the result
    // is Right; a tie between the axes counts as horizontal, and positive dy is Down because y
    // grows downwards.
    unsigned dir = 0;
    if (std::abs(dx) >= std::abs(dy) && std::abs(dx) >= 30)
        dir = dx > 0 ? UISwipeGestureRecognizerDirectionRight : UISwipeGestureRecognizerDirectionLeft;
    else if (std::abs(dy) > std::abs(dx) && std::abs(dy) >= 30)
        dir = dy > 0 ? UISwipeGestureRecognizerDirectionDown : UISwipeGestureRecognizerDirectionUp;
    if (dir & direction)
        transition(UIGestureRecognizerState::ended);
    else
        failOrCancel();
}

// --- Long press --------------------------------------------------------------------------------------

void UILongPressGestureRecognizer::touchesBegan(const std::shared_ptr<UITouch>& touch, const UIEvent& event) {
    UIGestureRecognizer::touchesBegan(touch, event);
    // The timer holds only a weak reference, so a pending press does not keep the recognizer
    // alive. If the touch moved too far or ended first, the state is no longer possible and the
    // callback begins nothing.
    std::weak_ptr<UIGestureRecognizer> weak = shared_from_this();
    timer_ = Foundation::RunLoop::main().asyncAfter(minimumPressDuration, [weak] {
        auto self = std::static_pointer_cast<UILongPressGestureRecognizer>(weak.lock());
        if (!self)
            return;
        self->timer_ = 0;
        if (self->state() == UIGestureRecognizerState::possible && self->touch_)
            self->transition(UIGestureRecognizerState::began);
    });
}

void UILongPressGestureRecognizer::touchesMoved(const std::shared_ptr<UITouch>& touch, const UIEvent&) {
    if (state() == UIGestureRecognizerState::possible) {
        if (distance(touch->locationInWindow(), startInWindow_) > allowableMovement)
            failOrCancel();
    } else if (state() == UIGestureRecognizerState::began || state() == UIGestureRecognizerState::changed) {
        // Once the press has begun, allowableMovement no longer applies and each move is reported.
        transition(UIGestureRecognizerState::changed);
    }
}

void UILongPressGestureRecognizer::touchesEnded(const std::shared_ptr<UITouch>& touch, const UIEvent& event) {
    if (state() == UIGestureRecognizerState::began || state() == UIGestureRecognizerState::changed)
        transition(UIGestureRecognizerState::ended);
    else
        UIGestureRecognizer::touchesEnded(touch, event);
}

void UILongPressGestureRecognizer::reset() {
    // A timer left running could fire during the next touch and begin that press too early.
    if (timer_)
        Foundation::RunLoop::main().cancel(timer_);
    timer_ = 0;
    UIGestureRecognizer::reset();
}

}  // namespace UIKit
