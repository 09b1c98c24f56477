#pragma once
// Interface files are builder functions registered under a bare class (or file) name. A builder gets the
// owner (a controller, a view, or none), creates the tree, connects outlets and actions, and returns the
// top-level objects; the registry then calls awakeFromNib on each of them. Asking for a name with no
// builder, or for a view when the first object is not one, aborts with a message. Tests register fakes;
// the registry is reset between them.
//
// Most files are registered by class, under the class's bare name ("LoginView" for lvt::LoginView):
//
//   UINib::registerOwned<LoginViewController>([](const std::shared_ptr<LoginViewController>& screen) {
//       auto root = make<UIView>(...);          // the tree
//       if (screen)
//           screen->btnLogin = ...;             // the owner's outlets and actions
//       return root;                            // the one top-level object; a controller's view
//   });
//   UINib::registerCell<SongCell>(CGRect{0, 0, 375, 60}, [](const std::shared_ptr<SongCell>& cell) { ... });

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "foundation/TypeName.h"
#include "uikit/UIResponder.h"
#include "uikit/UIView.h"

namespace UIKit {

class UINib {
  public:
    using Objects = std::vector<std::shared_ptr<UIResponder>>;
    using Builder = std::function<Objects(const std::shared_ptr<UIResponder>& owner)>;

    static void registerBuilder(const std::string& name, Builder builder);
    static bool hasBuilder(const std::string& name);
    static void unregisterBuilder(const std::string& name);

    // The name of the file of class T: its bare class name.
    template <class T>
    static const std::string& fileName() {
        return Foundation::bareTypeName(typeid(T));
    }
    // The file of Owner: `build(owner)` gets the owner as an Owner (null when there is none or it is of
    // another class), makes the tree, connects the owner's outlets and actions, and returns the root view,
    // the file's one top-level object. An owner that is an Owner and a view controller then takes the root
    // as its view.
    template <class Owner, class Build>
    static void registerOwned(Build build) {
        registerOwned<Owner>(fileName<Owner>(), std::move(build));
    }
    // As above, under `name`: the file of an Owner subclass that reads its base's file under its own name.
    template <class Owner, class Build>
    static void registerOwned(const std::string& name, Build build) {
        registerBuilder(
            name,
            [build = std::move(build)](const std::shared_ptr<UIResponder>& owner) {
                auto typed = std::dynamic_pointer_cast<Owner>(owner);
                std::shared_ptr<UIView> root = build(typed);
                if (typed)
                    becomeViewOf(*typed, root);
                return Objects{root};
            });
    }
    // The file whose one top-level object is the Root `create()` returns (a cell, or a view that is the root
    // of its own file); the owner is not used.
    template <class Root, class Create>
    static void registerRoot(Create create) {
        registerBuilder(
            fileName<Root>(),
            [create = std::move(create)](const std::shared_ptr<UIResponder>&) {
                return Objects{std::shared_ptr<Root>(create())};
            });
    }
    // The file of a cell class: a new Cell, given `frame` when there is one, which `fill(cell)` lays out
    // and connects to its outlets.
    template <class Cell, class Fill>
    static void registerCell(Fill fill) {
        registerRoot<Cell>([fill = std::move(fill)] {
            auto cell = make<Cell>();
            fill(cell);
            return cell;
        });
    }
    template <class Cell, class Fill>
    static void registerCell(const CGRect& frame, Fill fill) {
        registerCell<Cell>([frame, fill = std::move(fill)](const std::shared_ptr<Cell>& cell) {
            cell->setFrame(frame);
            fill(cell);
        });
    }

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
    // Makes `root` the view of `owner` when the owner is a view controller.
    static void becomeViewOf(UIResponder& owner, const std::shared_ptr<UIView>& root);

    std::string name_;
};

}  // namespace UIKit
