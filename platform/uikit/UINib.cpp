/*
 * Keeps one process-wide map from file names to builder functions, and runs the matching builder
 * each time a file is instantiated. A missing builder or a wrong first object ends the process
 * through fail().
 */
#include "uikit/UINib.h"

#include <cstdlib>
#include <map>

#include "foundation/Log.h"
#include "foundation/ProcessReset.h"
#include "uikit/UIView.h"
#include "uikit/UIViewController.h"

namespace UIKit {

namespace {
// Allocated once and never freed, so it outlives static destructors. A reset clears the map in
// place, keeping references to it valid.
std::map<std::string, UINib::Builder>& builders() {
    static auto* m = [] {
        auto* b = new std::map<std::string, UINib::Builder>();
        Foundation::ProcessReset::add("UIKit.UINib", [b] { b->clear(); });
        return b;
    }();
    return *m;
}
}  // namespace

void UINib::registerBuilder(const std::string& name, Builder builder) {
    // A second registration under the same name replaces the first.
    builders()[name] = std::move(builder);
}

bool UINib::hasBuilder(const std::string& name) {
    return builders().count(name) > 0;
}

void UINib::unregisterBuilder(const std::string& name) {
    builders().erase(name);
}

void UINib::becomeViewOf(UIResponder& owner, const std::shared_ptr<UIView>& root) {
    if (auto* controller = dynamic_cast<UIViewController*>(&owner))
        controller->setView(root);
}

void UINib::fail(const std::string& message) {
    Foundation::Log::error("platform.uikit", "Fatal error: " + message);
    std::abort();
}

UINib::Objects UINib::instantiate(const std::shared_ptr<UIResponder>& owner) const {
    auto it = builders().find(name_);
    if (it == builders().end())
        fail("could not load interface file \"" + name_ + "\"");
    // Copied so that a builder which changes the registry while running does not destroy itself.
    auto builder = it->second;
    Objects objects = builder(owner);
    // Runs only after the builder has returned, so outlets it connects are already set.
    for (const auto& o : objects)
        if (o)
            o->awakeFromNib();
    return objects;
}

std::shared_ptr<UIView> UINib::instantiateView(const std::shared_ptr<UIResponder>& owner) const {
    auto objects = instantiate(owner);
    auto view = objects.empty() ? nullptr : std::dynamic_pointer_cast<UIView>(objects.front());
    if (!view)
        fail("the first object of interface file \"" + name_ + "\" is not a view");
    return view;
}

}  // namespace UIKit
