/*
 * Keeps the labels in one map shared by the whole process and keyed by weak reference, so a label
 * never prolongs its view's life. Reading only looks up; setting also sweeps out the entries of
 * views that have gone.
 */
#include "uikit/UIAccessibility.h"

#include <iterator>
#include <map>
#include <memory>

#include "uikit/UIView.h"

namespace UIKit {

namespace {

using Labels = std::map<std::weak_ptr<const UIResponder>, std::string, std::owner_less<>>;

Labels& labels() {
    // Never deleted, so it stays usable while other statics are destroyed at exit.
    static Labels* all = new Labels();
    return *all;
}

}  // namespace

std::string accessibilityLabel(const UIView& view) {
    const auto& all = labels();
    if (all.empty())
        return {};
    const auto self = view.weak_from_this();
    if (self.expired())
        return {};
    const auto found = all.find(self);
    return found == all.end() ? std::string() : found->second;
}

void setAccessibilityLabel(const UIView& view, std::string label) {
    const auto self = view.weak_from_this();
    if (self.expired())
        return;  // not made to be shared: it cannot be told apart from others
    auto& all = labels();
    // Keys are ordered by owner, not by address, so an expired key keeps its place and can still
    // be erased.
    std::erase_if(all, [](const auto& entry) { return entry.first.expired(); });
    if (label.empty())
        all.erase(self);
    else
        all[self] = std::move(label);
}

}  // namespace UIKit
