/*
 * Builds one menu row's view tree in code and fills it from an entity. The registered block
 * creates the views and connects the weak outlets; configure then writes through these, skipping
 * one whose view is gone. The entity is read only when configure runs, so a later change to
 * isActive shows after another call.
 */
#include "shell/SubMenuTableViewCell.h"

#include "shell/ConstantsColor.h"
#include "uikit/UIImage.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

void SubMenuTableViewCell::configure(const std::shared_ptr<SubMenuEntity>& entity) {
    subMenuEntity = entity;
    // A null entity is stored too, but the title, icon and background stay as they were.
    if (!entity)
        return;
    if (auto label = lblSubMenuName.lock())
        label->setText(entity->menuName);
    if (auto icon = imgMenu.lock())
        icon->setImage(UIImage::named(entity->menuImage));
    if (auto background = backgroundViewGroup.lock())
        background->setBackgroundColor(entity->isActive ? ConstantsColor::primary()
                                                        : ConstantsColor::menuRowBackground());
}

void SubMenuTableViewCell::registerInterfaceFile() {
    UINib::registerRoot<SubMenuTableViewCell>([] {
        auto cell = make<SubMenuTableViewCell>(UITableViewCellStyle::defaultStyle, "SubMenuTableViewCell");
        cell->setFrame(CGRect{0, 0, 250, 35});
        auto background = make<UIView>(CGRect{0, 0, 250, 35});
        background->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        // The icon is centred in the row: (35 - 20) / 2 = 7.5. The title leaves 16 points on the
        // right: 250 - 48 - 186.
        auto icon = make<UIImageView>(CGRect{16, 7.5, 20, 20});
        auto title = make<UILabel>(CGRect{48, 0, 186, 35});
        title->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        title->setTextColor(UIColor::white());
        background->addSubview(icon);
        background->addSubview(title);
        cell->contentView()->addSubview(background);
        cell->imgMenu = icon;
        cell->lblSubMenuName = title;
        cell->backgroundViewGroup = background;
        return cell;
    });
}

}  // namespace lvt
