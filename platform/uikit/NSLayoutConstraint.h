#pragma once
// Stored layout constraints. There is no solver: a layout pass applies only the shapes the system uses,
// to views that do not translate their autoresizing mask: an edge (top, bottom, leading/left,
// trailing/right) pinned to the same edge of the superview or of its safe area, and a width or height
// equal to a constant. Everything else is kept, found by identifier and read back, but not applied.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "uikit/UIGeometry.h"

namespace UIKit {

class UIView;
class NSLayoutConstraint;

enum class NSLayoutAttribute { top, bottom, leading, trailing, left, right, width, height, centerX, centerY };

struct NSLayoutAnchor {
    std::weak_ptr<UIView> view;
    NSLayoutAttribute attribute;
    bool safeArea = false;

    std::shared_ptr<NSLayoutConstraint> constraint(const NSLayoutAnchor& other, CGFloat constant = 0) const;
    std::shared_ptr<NSLayoutConstraint> constraint(CGFloat constant) const;
};

class NSLayoutConstraint : public std::enable_shared_from_this<NSLayoutConstraint> {
  public:
    NSLayoutConstraint(NSLayoutAnchor first, std::optional<NSLayoutAnchor> second, CGFloat constant)
        : first_(std::move(first)), second_(std::move(second)), constant_(constant) {}

    // Pins the four edges of `view` to its superview (or its safe area) and activates the constraints.
    static std::vector<std::shared_ptr<NSLayoutConstraint>> pinEdgesToSuperview(
        const std::shared_ptr<UIView>& view, bool safeArea = false);
    // Visual formats "H:|[v]|" and "V:|[v]|" (optionally with "-n-" margins): the matching edges.
    static std::vector<std::shared_ptr<NSLayoutConstraint>> constraintsWithVisualFormat(
        const std::string& format, const std::shared_ptr<UIView>& view);
    static void activate(const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints);

    const NSLayoutAnchor& firstAnchor() const { return first_; }
    const std::optional<NSLayoutAnchor>& secondAnchor() const { return second_; }
    std::shared_ptr<UIView> firstItem() const { return first_.view.lock(); }
    std::shared_ptr<UIView> secondItem() const { return second_ ? second_->view.lock() : nullptr; }
    CGFloat constant() const { return constant_; }
    // Marks the affected views for layout.
    void setConstant(CGFloat c);
    CGFloat multiplier() const { return multiplier_; }
    void setMultiplier(CGFloat m) { multiplier_ = m; }
    float priority() const { return priority_; }
    void setPriority(float p) { priority_ = p; }
    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string id) { identifier_ = std::move(id); }

    // Activation adds the constraint to the second item when it is the first's ancestor (else to the
    // first item) and marks the first item's superview for layout.
    bool isActive() const { return active_; }
    void setActive(bool active);

  private:
    NSLayoutAnchor first_;
    std::optional<NSLayoutAnchor> second_;
    CGFloat constant_;
    CGFloat multiplier_ = 1;
    float priority_ = 1000;
    std::string identifier_;
    bool active_ = false;
    std::weak_ptr<UIView> owner_;
};

}  // namespace UIKit
