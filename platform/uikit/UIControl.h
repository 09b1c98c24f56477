#pragma once
// The control base: target-action by event kind, and touch tracking. A disabled control is drawn dimmed
// (at kDisabledOpacity of its alpha) and a touch on it does nothing: it ignores it, and neither the
// views beneath nor the recognizers around it see it (only a scroll view's drag). Tracking: touch down
// highlights and sends .touchDown; moves send .touchDragInside/.touchDragOutside (with enter/exit),
// highlighted while inside; the end sends .touchUpInside when it ends inside the bounds, else
// .touchUpOutside; a cancellation sends .touchCancel.

#include <functional>
#include <memory>
#include <vector>

#include "uikit/UIEvent.h"
#include "uikit/UIView.h"

namespace UIKit {

enum UIControlEvents : unsigned {
    UIControlEventTouchDown = 1u << 0,
    UIControlEventTouchDownRepeat = 1u << 1,
    UIControlEventTouchDragInside = 1u << 2,
    UIControlEventTouchDragOutside = 1u << 3,
    UIControlEventTouchDragEnter = 1u << 4,
    UIControlEventTouchDragExit = 1u << 5,
    UIControlEventTouchUpInside = 1u << 6,
    UIControlEventTouchUpOutside = 1u << 7,
    UIControlEventTouchCancel = 1u << 8,
    UIControlEventValueChanged = 1u << 12,
    UIControlEventPrimaryActionTriggered = 1u << 13,
    UIControlEventEditingDidBegin = 1u << 16,
    UIControlEventEditingChanged = 1u << 17,
    UIControlEventEditingDidEnd = 1u << 18,
    UIControlEventEditingDidEndOnExit = 1u << 19,
    UIControlEventAllTouchEvents = 0x00000FFFu,
    UIControlEventAllEditingEvents = 0x000F0000u,
    UIControlEventAllEvents = 0xFFFFFFFFu,
};

enum UIControlState : unsigned {
    UIControlStateNormal = 0,
    UIControlStateHighlighted = 1u << 0,
    UIControlStateDisabled = 1u << 1,
    UIControlStateSelected = 1u << 2,
};

enum class UIControlContentHorizontalAlignment { center, left, right, fill, leading, trailing };
enum class UIControlContentVerticalAlignment { center, top, bottom, fill };

class UIControl : public UIView {
  public:
    // The event is null when actions are sent from code.
    using Action = std::function<void(UIControl& sender, const UIEvent* event)>;

    // How much of its alpha a disabled control is drawn with.
    static constexpr CGFloat kDisabledOpacity = 0.4;

    using UIView::UIView;

    void addAction(Action action, unsigned events);
    // Target-action with a weakly held target; the method takes the sender (as its own class).
    template <class T, class Sender>
    void addTarget(const std::shared_ptr<T>& target, void (T::*method)(Sender&), unsigned events) {
        std::weak_ptr<T> weak = target;
        addAction(
            [weak, method](UIControl& sender, const UIEvent*) {
                if (auto t = weak.lock())
                    ((*t).*method)(static_cast<Sender&>(sender));
            },
            events);
    }
    template <class T, class Sender>
    void addTarget(const std::shared_ptr<T>& target, void (T::*method)(Sender&, const UIEvent*),
                   unsigned events) {
        std::weak_ptr<T> weak = target;
        addAction(
            [weak, method](UIControl& sender, const UIEvent* event) {
                if (auto t = weak.lock())
                    ((*t).*method)(static_cast<Sender&>(sender), event);
            },
            events);
    }
    void removeAllActions(unsigned events = UIControlEventAllEvents);
    // The event kinds something listens to.
    unsigned allControlEvents() const;
    std::size_t actionCount(unsigned events) const;

    void sendActions(unsigned events, const UIEvent* event = nullptr);

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool e);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool s);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool h);
    unsigned state() const;
    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    UIControlContentHorizontalAlignment contentHorizontalAlignment =
        UIControlContentHorizontalAlignment::center;
    UIControlContentVerticalAlignment contentVerticalAlignment = UIControlContentVerticalAlignment::center;

    virtual bool beginTracking(const UITouch& touch, const UIEvent* event);
    virtual bool continueTracking(const UITouch& touch, const UIEvent* event);
    virtual void endTracking(const UITouch* touch, const UIEvent* event);
    virtual void cancelTracking(const UIEvent* event);

    void touchesBegan(const UITouchSet& touches, const UIEvent& event) override;
    void touchesMoved(const UITouchSet& touches, const UIEvent& event) override;
    void touchesEnded(const UITouchSet& touches, const UIEvent& event) override;
    void touchesCancelled(const UITouchSet& touches, const UIEvent& event) override;

    // The layer is drawn at the alpha, dimmed while disabled.
    void setAlpha(CGFloat alpha) override;

  private:
    void dimWhileDisabled();

    struct Entry {
        Action action;
        unsigned events;
    };
    std::vector<Entry> actions_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
};

}  // namespace UIKit
