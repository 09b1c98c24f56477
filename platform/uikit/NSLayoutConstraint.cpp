/*
 * Builds edge constraints from anchors and keeps them attached to the view that holds them. An
 * anchor makes a shared, inactive constraint; setActive then picks an owner view, remembers it
 * weakly and hands the constraint over, and later changes mark views for layout. The two factories
 * differ in how far they go: pinEdgesToSuperview activates its result, while
 * constraintsWithVisualFormat returns inactive constraints that the caller must pass to activate.
 */
#include "uikit/NSLayoutConstraint.h"

#include <regex>

#include "uikit/UIView.h"

namespace UIKit {

std::shared_ptr<NSLayoutConstraint> NSLayoutAnchor::constraint(const NSLayoutAnchor& other,
                                                               CGFloat constant) const {
    return std::make_shared<NSLayoutConstraint>(*this, other, constant);
}

std::shared_ptr<NSLayoutConstraint> NSLayoutAnchor::constraint(CGFloat constant) const {
    return std::make_shared<NSLayoutConstraint>(*this, std::nullopt, constant);
}

void NSLayoutConstraint::setConstant(CGFloat c) {
    constant_ = c;
    if (auto v = firstItem()) {
        v->setNeedsLayout();
        if (auto s = v->superview())
            s->setNeedsLayout();
    }
}

void NSLayoutConstraint::setActive(bool active) {
    if (active == active_)
        return;
    auto first = firstItem();
    if (active) {
        auto second = secondItem();
        std::shared_ptr<UIView> owner = first;
        if (second && first && first->isDescendant(second.get()))
            owner = second;
        // No owner means the first item has expired. The constraint then stays inactive, so
        // isActive still tells the truth after the call.
        if (!owner)
            return;
        active_ = true;
        owner_ = owner;
        owner->addConstraint(shared_from_this());
    } else {
        active_ = false;
        // Uses the owner stored at activation instead of choosing again, because the view
        // hierarchy may have changed since and the constraint must leave the view it was added to.
        if (auto owner = owner_.lock())
            owner->removeConstraint(shared_from_this());
        owner_.reset();
    }
    if (first) {
        first->setNeedsLayout();
        if (auto s = first->superview())
            s->setNeedsLayout();
    }
}

void NSLayoutConstraint::activate(const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints) {
    for (const auto& c : constraints)
        if (c)
            c->setActive(true);
}

std::vector<std::shared_ptr<NSLayoutConstraint>> NSLayoutConstraint::pinEdgesToSuperview(
    const std::shared_ptr<UIView>& view, bool safeArea) {
    std::vector<std::shared_ptr<NSLayoutConstraint>> out;
    auto parent = view ? view->superview() : nullptr;
    if (!parent)
        return out;
    // Needed before activation: a layout pass skips these constraints on a view that still
    // translates its autoresizing mask.
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    if (safeArea) {
        out = {view->topAnchor().constraint(parent->safeAreaTopAnchor()),
               view->bottomAnchor().constraint(parent->safeAreaBottomAnchor()),
               view->leadingAnchor().constraint(parent->safeAreaLeadingAnchor()),
               view->trailingAnchor().constraint(parent->safeAreaTrailingAnchor())};
    } else {
        out = {view->topAnchor().constraint(parent->topAnchor()),
               view->bottomAnchor().constraint(parent->bottomAnchor()),
               view->leadingAnchor().constraint(parent->leadingAnchor()),
               view->trailingAnchor().constraint(parent->trailingAnchor())};
    }
    activate(out);
    return out;
}

std::vector<std::shared_ptr<NSLayoutConstraint>> NSLayoutConstraint::constraintsWithVisualFormat(
    const std::string& format, const std::shared_ptr<UIView>& view) {
    std::vector<std::shared_ptr<NSLayoutConstraint>> out;
    auto parent = view ? view->superview() : nullptr;
    // "H:|-8-[v]-12-|" gives axis H, lead 8 and trail 12; a missing margin counts as 0. The name
    // in brackets is not looked up, and a bare "-" without a number does not match.
    static const std::regex pattern(R"(^([HV]):\|(?:-(\d+(?:\.\d+)?)-)?\[\w+\](?:-(\d+(?:\.\d+)?)-)?\|$)");
    std::smatch m;
    if (!parent || !std::regex_match(format, m, pattern))
        return out;
    CGFloat lead = m[2].matched ? std::stod(m[2].str()) : 0;
    CGFloat trail = m[3].matched ? std::stod(m[3].str()) : 0;
    // The far edge is written from the parent's side so that a positive margin points inward: with
    // a parent edge at 100 and a trail of 8, 100 = view edge + 8 puts the view's edge at 92.
    if (m[1] == "H") {
        out = {view->leadingAnchor().constraint(parent->leadingAnchor(), lead),
               parent->trailingAnchor().constraint(view->trailingAnchor(), trail)};
    } else {
        out = {view->topAnchor().constraint(parent->topAnchor(), lead),
               parent->bottomAnchor().constraint(view->bottomAnchor(), trail)};
    }
    return out;
}

}  // namespace UIKit
