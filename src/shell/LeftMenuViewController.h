#pragma once
// The side menu: a table of sections of rows, each row keyed to a screen. The application delegate makes
// the one instance at launch, makes it the drawer's left view and delegate and hands it the shared
// overlay. Screens opened from it mark their row active through setActiveMenu. Its interface file
// (registered by registerInterfaceFile) connects the user banner and the table.

#include <memory>
#include <string>
#include <vector>

#include "service/model/ParentMenuEntity.h"
#include "sidedrawer/SideDrawerController.h"
#include "ui/ProcessView.h"
#include "uikit/NSLayoutConstraint.h"
#include "uikit/UITableView.h"
#include "uikit/UIViewController.h"

namespace lvt {

class LeftMenuViewController : public UIKit::UIViewController,
                               public SideDrawer::SideDrawerDelegate,
                               public UIKit::UITableViewDataSource,
                               public UIKit::UITableViewDelegate {
  public:
    static inline const std::string kRowCellIdentifier = "MenuRowCell";

    using UIViewController::UIViewController;
    std::string className() const override { return "LeftMenuViewController"; }

    std::weak_ptr<UIKit::NSLayoutConstraint> userLoginBannerHeightConstraint;
    std::weak_ptr<UIKit::UIView> viewUserLoginInfo;
    std::weak_ptr<UIKit::UITableView> tableView;
    std::shared_ptr<ProcessView> processView;
    std::vector<std::shared_ptr<ParentMenuEntity>> menuList;

    void viewDidLoad() override;

    // Restores the session at start and after every sign-in.
    virtual void autoLogin();
    // Marks active the rows keyed `menuValue`, the others inactive.
    virtual void setActiveMenu(const std::string& menuValue);

    long numberOfSections(UIKit::UITableView& table) override;
    long numberOfRowsInSection(UIKit::UITableView& table, long section) override;
    std::shared_ptr<UIKit::UITableViewCell> cellForRowAt(UIKit::UITableView& table,
                                                         const UIKit::IndexPath& indexPath) override;

    static void registerInterfaceFile();
};

}  // namespace lvt
