/*
 * Defines the data that travels with input: a touch, which changes as the finger moves, and an
 * event, which carries a kind, a time and a set of touches. Whoever injects touches updates the
 * touch through its setters and hands the set to the event; receivers then read both. Phase,
 * position and view are set separately, so the injector must keep them consistent.
 */
#pragma once
// Events and touches. A touch keeps its window location; location(in:) converts it into a view.

#include <memory>
#include <vector>

#include "uikit/UIGeometry.h"
#include "uikit/UIResponder.h"

namespace UIKit {

class UIView;

enum class UIEventType { touches, motion, remoteControl, presses };
// The remote control numbers match UIKit's own raw values, so they should not be renumbered.
enum class UIEventSubtype {
    none = 0,
    remoteControlPlay = 100,
    remoteControlPause = 101,
    remoteControlStop = 102,
    remoteControlTogglePlayPause = 103,
    remoteControlNextTrack = 104,
    remoteControlPreviousTrack = 105,
    remoteControlBeginSeekingBackward = 106,
    remoteControlEndSeekingBackward = 107,
    remoteControlBeginSeekingForward = 108,
    remoteControlEndSeekingForward = 109,
};

enum class UITouchPhase { began, moved, stationary, ended, cancelled };

class UITouch {
  public:
    UITouchPhase phase() const { return phase_; }
    // The location in `view`'s coordinates; window coordinates for null.
    CGPoint location(const std::shared_ptr<UIView>& view) const;
    // Equals location until the first moveTo, then trails it by one move.
    CGPoint previousLocation(const std::shared_ptr<UIView>& view) const;
    CGPoint locationInWindow() const { return location_; }
    // Null when no view was set or when the view has since been destroyed.
    std::shared_ptr<UIView> view() const { return view_.lock(); }
    std::shared_ptr<UIWindow> window() const { return window_.lock(); }
    int tapCount() const { return tapCount_; }
    double timestamp() const { return timestamp_; }

    // Touch injection sets these.
    void setPhase(UITouchPhase p) { phase_ = p; }
    // Leaves the phase alone; setPhase is a separate call.
    void moveTo(CGPoint windowLocation, double timestamp);
    void setView(const std::shared_ptr<UIView>& v) { view_ = v; }
    void setWindow(const std::shared_ptr<UIWindow>& w) { window_ = w; }

    // Both points start at the same place, so a new touch shows no movement.
    UITouch(CGPoint windowLocation, double timestamp)
        : location_(windowLocation), previous_(windowLocation), timestamp_(timestamp) {}

  private:
    UITouchPhase phase_ = UITouchPhase::began;
    CGPoint location_;
    CGPoint previous_;
    double timestamp_ = 0;
    int tapCount_ = 1;
    // Weak, so a touch that outlives its view or window does not keep it alive.
    std::weak_ptr<UIView> view_;
    std::weak_ptr<UIWindow> window_;
};

class UIEvent {
  public:
    UIEvent(UIEventType type, UIEventSubtype subtype = UIEventSubtype::none, double timestamp = 0)
        : type_(type), subtype_(subtype), timestamp_(timestamp) {}
    UIEventType type() const { return type_; }
    UIEventSubtype subtype() const { return subtype_; }
    double timestamp() const { return timestamp_; }
    // A reference into the event: it must not outlive the event, and setTouches replaces what it
    // shows.
    const UITouchSet& allTouches() const { return touches_; }
    void setTouches(UITouchSet touches) { touches_ = std::move(touches); }

  private:
    UIEventType type_;
    UIEventSubtype subtype_;
    double timestamp_;
    UITouchSet touches_;
};

}  // namespace UIKit
