#pragma once
// Interface files are builder functions registered under a bare class (or file) name. A builder gets the
// owner (a controller, a view, or none), creates the tree, connects outlets and actions, and returns the
// top-level objects; the registry then calls awakeFromNib on each of them. Asking for a name with no
// builder, or for a view when the first object is not one, aborts with a message. Tests register fakes;
// the registry is reset between them.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uikit/UIResponder.h"

namespace UIKit {

class UIView;

class UINib {
  public:
    using Objects = std::vector<std::shared_ptr<UIResponder>>;
    using Builder = std::function<Objects(const std::shared_ptr<UIResponder>& owner)>;

    static void registerBuilder(const std::string& name, Builder builder);
    static bool hasBuilder(const std::string& name);
    static void unregisterBuilder(const std::string& name);

    explicit UINib(std::string nibName) : name_(std::move(nibName)) {}
    static UINib nibNamed(const std::string& name) { return UINib(name); }
    const std::string& name() const { return name_; }

    Objects instantiate(const std::shared_ptr<UIResponder>& owner) const;
    // The first top-level object, which must be a view.
    std::shared_ptr<UIView> instantiateView(const std::shared_ptr<UIResponder>& owner = nullptr) const;

    // The first top-level object as a T (aborting when it is not one).
    template <class T>
    static std::shared_ptr<T> load(const std::string& name,
                                   const std::shared_ptr<UIResponder>& owner = nullptr) {
        auto objects = UINib(name).instantiate(owner);
        auto first = objects.empty() ? nullptr : std::dynamic_pointer_cast<T>(objects.front());
        if (!first)
            fail("the first object of interface file \"" + name + "\" is not of the expected class");
        return first;
    }

    [[noreturn]] static void fail(const std::string& message);

  private:
    std::string name_;
};

}  // namespace UIKit
