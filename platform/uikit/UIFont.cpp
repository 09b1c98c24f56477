/*
 * Keeps a process-wide set of font names that named checks before it builds a UIFont, so an app
 * font has to go through registerFont first. Line height comes from the text engine rather than
 * being stored here.
 */
#include "uikit/UIFont.h"

#include "uikit/NSTextLayout.h"

#include <cmath>
#include <set>

#include "foundation/ProcessReset.h"

namespace UIKit {

namespace {

std::set<std::string> initialNames() {
    return {UIFont::systemFontName, UIFont::boldSystemFontName, "SFProDisplay-Regular", "SFProDisplay-Bold"};
}

std::set<std::string>& registry() {
    // The set is never destroyed, and a process reset refills this same object, so the reference
    // returned here stays usable.
    static std::set<std::string>* names = [] {
        auto* n = new std::set<std::string>(initialNames());
        Foundation::ProcessReset::add("UIKit.UIFont", [n] { *n = initialNames(); });
        return n;
    }();
    return *names;
}

}  // namespace

std::optional<UIFont> UIFont::named(const std::string& name, CGFloat size) {
    if (!registry().count(name))
        return std::nullopt;
    return UIFont(name, size);
}

bool UIFont::registerFont(const std::string& name) {
    if (name.empty())
        return false;
    return registry().insert(name).second;
}

bool UIFont::isRegistered(const std::string& name) {
    return registry().count(name) > 0;
}

std::vector<std::string> UIFont::registeredNames() {
    return {registry().begin(), registry().end()};
}

CGFloat UIFont::lineHeight() const {
    return NSTextLayout::lineHeight(*this);
}

}  // namespace UIKit
