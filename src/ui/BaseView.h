#pragma once
// The base of views whose content comes from the interface file named after their class. Creating one
// (by frame or from an interface file) loads that content over its bounds, keeps the application's
// delegate and puts a progress and toast overlay on it. Subclasses override loadView and call the base
// first. A missing interface file stops the program; the views of this folder register their own on
// first use (a builder registered before, as tests do, is kept).

#include <memory>

#include "ui/ProcessView.h"
#include "uikit/UIApplication.h"
#include "uikit/UINib.h"
#include "uikit/UIView.h"

namespace lvt {

class BaseView : public UIKit::UIView {
  public:
    using UIView::UIView;

    std::shared_ptr<ProcessView> processView;
    // The application's delegate (the app shell's own class; views touch nothing of it). Held weakly:
    // the delegate holds the screens that hold these views.
    std::weak_ptr<UIKit::UIApplicationDelegate> appDelegate;

    virtual void loadView();

  protected:
    void didInit() override;
    // Registers the interface file of View, which `build` makes for its owner, unless one is registered
    // already.
    template <class View, class Build>
    static void registerInterfaceFile(Build build) {
        if (!UIKit::UINib::hasBuilder(UIKit::UINib::fileName<View>()))
            UIKit::UINib::registerOwned<View>(std::move(build));
    }
};

}  // namespace lvt
