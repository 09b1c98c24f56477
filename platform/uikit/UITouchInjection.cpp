/*
 * Turns a window point into a touch that runs synchronously from its first phase to its last.
 * Constructing a TouchSequence hit-tests the point, gathers the recognizers that may see the touch
 * and delivers the began phase; moves, end and cancel then go through the same deliver step. That
 * step hands the phase to the recognizers one by one, lets resolve settle a winner after each, and
 * serves the hit view last unless a winner has cancelled it. TouchInjector drives one short-lived
 * sequence per gesture and returns false when no touch began.
 */
#include "uikit/UITouchInjection.h"

#include <algorithm>

#include "foundation/RunLoop.h"
#include "uikit/UIApplication.h"
#include "uikit/UIControl.h"
#include "uikit/UIScrollView.h"

namespace UIKit {

// Each early return leaves active_ false and touch_ null, so the later calls check active_ before
// they use the touch.
TouchSequence::TouchSequence(CGPoint windowPoint, std::shared_ptr<UIWindow> window)
    : window_(window ? std::move(window) : UIApplication::shared().keyWindow()), start_(windowPoint) {
    time_ = Foundation::RunLoop::main().now();
    if (!window_ || UIApplication::shared().isIgnoringInteractionEvents())
        return;
    UIEvent probe(UIEventType::touches, UIEventSubtype::none, time_);
    // With no source view the point counts as being in root coordinates, so a window without a
    // superview gets it back unchanged.
    hit_ = window_->hitTest(window_->convertPointFrom(windowPoint, nullptr), &probe);
    if (!hit_)
        return;
    active_ = true;
    touch_ = std::make_shared<UITouch>(windowPoint, time_);
    touch_->setView(hit_);
    touch_->setWindow(window_);

    // A control keeps the touch from the recognizers around it: an enabled one tracks it, a disabled one
    // lets it do nothing (also its own recognizers see nothing).
    auto control = std::dynamic_pointer_cast<UIControl>(hit_);
    const bool disabledControl = control && !control->isEnabled();
    // The choice is made once per touch: a recognizer refused here gets none of the later phases,
    // even if it is enabled meanwhile.
    auto offer = [this](const std::shared_ptr<UIGestureRecognizer>& r) {
        if (!r || !r->isEnabled())
            return;
        if (auto d = r->delegate(); d && !d->gestureRecognizerShouldReceiveTouch(*r, *touch_))
            return;
        recognizers_.push_back(r);
    };
    for (auto v = hit_; v; v = v->superview()) {
        // A scroll view's pan sees the touch also when a control tracks it: a drag there scrolls.
        if (auto scrollView = std::dynamic_pointer_cast<UIScrollView>(v))
            offer(scrollView->panGestureRecognizer());
        // With a control hit, the walk up goes on only for the sake of scroll views. For an
        // enabled button in a plain view in a scroll view, the list is the button's own
        // recognizers, then the scroll view's pan.
        if (control && (disabledControl || v != hit_))
            continue;
        for (const auto& r : v->gestureRecognizers())
            offer(r);
    }
    deliver(UITouchPhase::began);
}

// A sequence that goes out of scope unfinished ends its touch, so the recognizers and the hit view
// still get a last phase.
TouchSequence::~TouchSequence() {
    if (active_ && !finished_)
        end();
}

double TouchSequence::nextTimestamp() {
    // Suppose the clock stands at 10.0 and the step is 1/60: two calls give about 10.017 and
    // 10.033. If the clock has moved to 10.5 by the third, that one gives 10.5.
    time_ = std::max(time_ + stepDuration, Foundation::RunLoop::main().now());
    return time_;
}

void TouchSequence::moveTo(CGPoint windowPoint) {
    if (!active_ || finished_)
        return;
    touch_->moveTo(windowPoint, nextTimestamp());
    deliver(UITouchPhase::moved);
}

void TouchSequence::moveBy(CGPoint t) {
    // Translations count from the start, not from the last position: moving by 10 and then by 20
    // leaves the touch 20 from the start, not 30.
    moveTo({start_.x + t.x, start_.y + t.y});
}

void TouchSequence::end() {
    if (!active_ || finished_)
        return;
    // Set before delivery, so a handler that ends or cancels the same sequence again returns at
    // once.
    finished_ = true;
    // Passing the present location gives the touch a new timestamp without moving it.
    touch_->moveTo(touch_->locationInWindow(), nextTimestamp());
    deliver(UITouchPhase::ended);
}

void TouchSequence::cancel() {
    if (!active_ || finished_)
        return;
    finished_ = true;
    deliver(UITouchPhase::cancelled);
}

// Runs after each recognizer's call rather than once per phase, so recognizers finished here are
// already skipped by the isFinished checks when their turn comes in the same phase.
void TouchSequence::resolve() {
    // The first recognizer (nearest first) that has recognized makes the others fail.
    std::shared_ptr<UIGestureRecognizer> winner;
    for (const auto& r : recognizers_)
        if (r->hasRecognized()) {
            winner = r;
            break;
        }
    if (!winner)
        return;
    for (const auto& other : recognizers_) {
        if (other == winner || other->isFinished())
            continue;
        auto d1 = winner->delegate(), d2 = other->delegate();
        // A yes from either delegate is enough, and each is asked with its own recognizer as the
        // first argument.
        bool together = (d1 && d1->shouldRecognizeSimultaneously(*winner, *other)) ||
                        (d2 && d2->shouldRecognizeSimultaneously(*other, *winner));
        if (!together)
            other->failOrCancel();
    }
    // The flag lets this happen once per touch. From then on deliver stops before the hit view, so
    // cancelled takes the place of ended as the view's last message.
    if (winner->cancelsTouchesInView && !viewCancelled_) {
        viewCancelled_ = true;
        UIEvent event(UIEventType::touches, UIEventSubtype::none, time_);
        event.setTouches({touch_});
        touch_->setPhase(UITouchPhase::cancelled);
        hit_->touchesCancelled({touch_}, event);
    }
}

void TouchSequence::deliver(UITouchPhase phase) {
    auto keepHit = hit_;
    auto keepWindow = window_;
    touch_->setPhase(phase);
    UIEvent event(UIEventType::touches, UIEventSubtype::none, time_);
    event.setTouches({touch_});
    auto recognizers = recognizers_;
    // Every recognizer starts afresh before any sees the touch: one still ended from an earlier
    // gesture must not win over the others.
    if (phase == UITouchPhase::began)
        for (const auto& r : recognizers)
            r->reset();
    for (const auto& r : recognizers) {
        switch (phase) {
            case UITouchPhase::began:
                r->touchesBegan(touch_, event);
                break;
            case UITouchPhase::moved:
            case UITouchPhase::stationary:
                // A finished recognizer gets no further phases of this touch; the reset at the
                // next began lets it start again.
                if (!r->isFinished())
                    r->touchesMoved(touch_, event);
                break;
            case UITouchPhase::ended:
                if (!r->isFinished())
                    r->touchesEnded(touch_, event);
                break;
            case UITouchPhase::cancelled:
                if (!r->isFinished())
                    r->touchesCancelled(touch_, event);
                break;
        }
        resolve();
    }
    if (viewCancelled_)
        return;
    touch_->setPhase(phase);
    switch (phase) {
        case UITouchPhase::began:
            hit_->touchesBegan({touch_}, event);
            break;
        case UITouchPhase::moved:
        case UITouchPhase::stationary:
            hit_->touchesMoved({touch_}, event);
            break;
        case UITouchPhase::ended:
            hit_->touchesEnded({touch_}, event);
            break;
        case UITouchPhase::cancelled:
            hit_->touchesCancelled({touch_}, event);
            break;
    }
}

// The visible part is measured against the direct superview only. A 100 by 400 view at the origin
// of a 100 by 200 parent gives the local point (50, 100), not (50, 200).
CGPoint TouchInjector::centerInWindow(const std::shared_ptr<UIView>& view) {
    CGRect b = view->bounds();
    if (auto parent = view->superview())
        b = b.intersection(view->convertRectFrom(parent->bounds(), parent));
    return view->convertPointTo({b.midX(), b.midY()}, nullptr);
}

bool TouchInjector::tap(CGPoint windowPoint, const std::shared_ptr<UIWindow>& window) {
    TouchSequence touch(windowPoint, window);
    if (!touch.isActive())
        return false;
    // The result tells only that a view was hit, not that anything reacted to the tap.
    touch.end();
    return true;
}

bool TouchInjector::tap(const std::shared_ptr<UIView>& view) {
    if (!view || !view->window())
        return false;
    return tap(centerInWindow(view), view->window());
}

bool TouchInjector::pan(CGPoint start, const std::vector<CGPoint>& translations, TouchEnd end,
                        const std::shared_ptr<UIWindow>& window) {
    TouchSequence touch(start, window);
    if (!touch.isActive())
        return false;
    for (const auto& t : translations)
        touch.moveBy(t);
    if (end == TouchEnd::ended)
        touch.end();
    if (end == TouchEnd::cancelled)
        touch.cancel();
    return true;
}

bool TouchInjector::pan(const std::shared_ptr<UIView>& view, const std::vector<CGPoint>& translations,
                        TouchEnd end) {
    if (!view || !view->window())
        return false;
    return pan(centerInWindow(view), translations, end, view->window());
}

bool TouchInjector::swipe(const std::shared_ptr<UIView>& view, UISwipeGestureRecognizerDirection direction) {
    CGPoint unit{};
    switch (direction) {
        case UISwipeGestureRecognizerDirectionRight:
            unit = {1, 0};
            break;
        case UISwipeGestureRecognizerDirectionLeft:
            unit = {-1, 0};
            break;
        case UISwipeGestureRecognizerDirectionUp:
            unit = {0, -1};
            break;
        case UISwipeGestureRecognizerDirectionDown:
            unit = {0, 1};
            break;
    }
    std::vector<CGPoint> steps;
    // The steps lie at about 16.7, 33.3, 50, 66.7, 83.3 and 100 points. With the clock at rest and
    // the default step they are 1/60 second apart, which makes about 1000 points per second.
    for (int i = 1; i <= 6; ++i)
        steps.push_back({unit.x * 100 * i / 6, unit.y * 100 * i / 6});
    return pan(view, steps);
}

bool TouchInjector::longPress(const std::shared_ptr<UIView>& view, double duration) {
    if (!view || !view->window())
        return false;
    TouchSequence touch(centerInWindow(view), view->window());
    if (!touch.isActive())
        return false;
    // The clock moves while the touch is down, so nextTimestamp stamps the end with the later
    // time.
    Foundation::RunLoop::main().advance(duration);
    touch.end();
    return true;
}

}  // namespace UIKit
