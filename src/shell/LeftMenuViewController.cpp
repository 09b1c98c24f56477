#include "shell/LeftMenuViewController.h"

#include "shell/ConstantsColor.h"
#include "shell/ConstantsSize.h"
#include "uikit/UILabel.h"
#include "uikit/UINib.h"
#include "uikit/UITableViewCell.h"

namespace lvt {

using namespace UIKit;

void LeftMenuViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    if (auto table = tableView.lock()) {
        auto self = selfAs<LeftMenuViewController>();
        table->registerClass<UITableViewCell>(kRowCellIdentifier);
        table->setDataSource(self);
        table->setDelegate(self);
    }
    autoLogin();
}

void LeftMenuViewController::autoLogin() {
    // The session restore comes with the sign-in clients' screens; until then nobody is signed in.
    if (auto banner = userLoginBannerHeightConstraint.lock())
        banner->setConstant(0);
}

void LeftMenuViewController::setActiveMenu(const std::string& menuValue) {
    for (const auto& section : menuList) {
        for (const auto& row : section->menuSubList)
            row->isActive = row->menuValue == menuValue;
    }
    if (auto table = tableView.lock())
        table->reloadData();
}

long LeftMenuViewController::numberOfSections(UITableView&) {
    return static_cast<long>(menuList.size());
}

long LeftMenuViewController::numberOfRowsInSection(UITableView&, long section) {
    if (section < 0 || section >= static_cast<long>(menuList.size()))
        return 0;
    return static_cast<long>(menuList[section]->menuSubList.size());
}

std::shared_ptr<UITableViewCell> LeftMenuViewController::cellForRowAt(UITableView& table,
                                                                      const IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell(kRowCellIdentifier, indexPath);
    std::shared_ptr<UILabel> title;
    for (const auto& subview : cell->contentView()->subviews()) {
        if ((title = std::dynamic_pointer_cast<UILabel>(subview)))
            break;
    }
    if (!title) {
        title = make<UILabel>(CGRect{16, 0, 218, 44});
        title->setTextColor(UIColor::white());
        cell->contentView()->addSubview(title);
    }
    const auto& row = menuList[indexPath.section]->menuSubList[indexPath.row];
    title->setText(row->menuName);
    cell->setBackgroundColor(row->isActive ? ConstantsColor::primary() : ConstantsColor::menuRowBackground());
    return cell;
}

void LeftMenuViewController::registerInterfaceFile() {
    // The user banner above the menu table, in the drawer's 250 points.
    UINib::registerBuilder("LeftMenuViewController", [](const std::shared_ptr<UIResponder>& owner) {
        auto menu = std::dynamic_pointer_cast<LeftMenuViewController>(owner);
        auto root = make<UIView>(CGRect{0, 0, 250, 667});
        root->setBackgroundColor(ConstantsColor::menuRowBackground());
        auto banner = make<UIView>(CGRect{0, 0, 250, ConstantsSize::userBannerHeight});
        banner->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
        auto bannerHeight = banner->heightAnchor().constraint(ConstantsSize::userBannerHeight);
        banner->addConstraint(bannerHeight);
        auto table = make<UITableView>(
            CGRect{0, ConstantsSize::userBannerHeight, 250, 667 - ConstantsSize::userBannerHeight});
        table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        table->setBackgroundColor(ConstantsColor::menuRowBackground());
        root->addSubview(banner);
        root->addSubview(table);
        if (menu) {
            menu->setView(root);
            menu->viewUserLoginInfo = banner;
            menu->userLoginBannerHeightConstraint = bannerHeight;
            menu->tableView = table;
        }
        return UINib::Objects{root};
    });
}

}  // namespace lvt
