#pragma once
// View animations on the run loop's clock. An animation block runs at once, so model values are final
// immediately; the animation then lasts delay + duration, after which the completion runs with
// finished = true. While it lasts, the views it changed count as animating: without
// allowUserInteraction they take no touches. Every animation is recorded (kind, timing, spring values,
// and each changed property's from/to; unchanged values are not recorded) in a recorder tests read.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "uikit/UIColor.h"
#include "uikit/UIGeometry.h"

namespace UIKit {

class UIView;

enum UIViewAnimationOptions : unsigned {
    UIViewAnimationOptionNone = 0,
    UIViewAnimationOptionAllowUserInteraction = 1u << 1,
    UIViewAnimationOptionBeginFromCurrentState = 1u << 2,
    UIViewAnimationOptionRepeat = 1u << 3,
    UIViewAnimationOptionAutoreverse = 1u << 4,
    UIViewAnimationOptionCurveEaseInOut = 0u << 16,
    UIViewAnimationOptionCurveEaseIn = 1u << 16,
    UIViewAnimationOptionCurveEaseOut = 2u << 16,
    UIViewAnimationOptionCurveLinear = 3u << 16,
    UIViewAnimationOptionTransitionNone = 0u << 20,
    UIViewAnimationOptionTransitionFlipFromLeft = 1u << 20,
    UIViewAnimationOptionTransitionFlipFromRight = 2u << 20,
    UIViewAnimationOptionTransitionCrossDissolve = 5u << 20,
};

// A recorded property value. Colours may be none (monostate).
using AnimatedValue =
    std::variant<std::monostate, double, CGPoint, CGSize, CGRect, CGAffineTransform, UIColor>;
std::string toString(const AnimatedValue& v);

struct AnimatedChange {
    std::weak_ptr<UIView> view;
    std::string property;  // "frame", "bounds", "center", "alpha", "transform", "backgroundColor", ...
    AnimatedValue from;
    AnimatedValue to;
};

struct AnimationRecord {
    enum class Kind { standard, spring, transition, keyframes };
    unsigned id = 0;
    Kind kind = Kind::standard;
    double duration = 0;
    double delay = 0;
    unsigned options = 0;
    double damping = 0;
    double velocity = 0;
    double startTime = 0;
    bool allowsUserInteraction() const { return (options & UIViewAnimationOptionAllowUserInteraction) != 0; }
    std::vector<AnimatedChange> changes;

    // The change of `property` on `view`, if recorded.
    const AnimatedChange* change(const std::shared_ptr<UIView>& view, const std::string& property) const;
};

class UIViewAnimationRecorder {
  public:
    static UIViewAnimationRecorder& shared();
    const std::vector<AnimationRecord>& records() const { return records_; }
    // Records that changed something on `view`.
    std::vector<const AnimationRecord*> recordsFor(const std::shared_ptr<UIView>& view) const;
    const AnimationRecord* last() const { return records_.empty() ? nullptr : &records_.back(); }
    std::size_t runningCount() const { return running_; }
    void clear() { records_.clear(); }
    // When this many records are kept, the older half goes before the next one is added.
    void setCapacity(std::size_t n) { capacity_ = n < 2 ? 2 : n; }

  private:
    friend class UIView;
    std::vector<AnimationRecord> records_;
    std::size_t capacity_ = 1000;
    std::size_t running_ = 0;
};

}  // namespace UIKit
