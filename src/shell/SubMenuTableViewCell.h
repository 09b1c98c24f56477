#pragma once
// One row of the left menu: its icon and title over a background in the accent colour for the current
// screen's row and dark grey otherwise. Selection does not change its look. Its interface file
// (registered by registerInterfaceFile) connects the icon, the title and the background.

#include <memory>

#include "service/model/SubMenuEntity.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UITableViewCell.h"

namespace lvt {

class SubMenuTableViewCell : public UIKit::UITableViewCell {
  public:
    using UITableViewCell::UITableViewCell;

    void configure(const std::shared_ptr<SubMenuEntity>& entity);

    static void registerInterfaceFile();

    // For tests.
    std::shared_ptr<UIKit::UIView> rowBackground() const { return backgroundViewGroup.lock(); }

  private:
    std::weak_ptr<UIKit::UIImageView> imgMenu;
    std::weak_ptr<UIKit::UILabel> lblSubMenuName;
    std::weak_ptr<UIKit::UIView> backgroundViewGroup;
    std::shared_ptr<SubMenuEntity> subMenuEntity;
};

}  // namespace lvt
