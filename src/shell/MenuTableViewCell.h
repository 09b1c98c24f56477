#pragma once
// A section header of the left menu: the section's title over a background that turns the accent colour
// while the cell is selected. Its interface file (registered by registerInterfaceFile) connects the
// title label.

#include <memory>

#include "uikit/UILabel.h"
#include "uikit/UITableViewCell.h"

namespace lvt {

class MenuTableViewCell : public UIKit::UITableViewCell {
  public:
    using UITableViewCell::UITableViewCell;

    std::weak_ptr<UIKit::UILabel> lblMenuParentName;

    void awakeFromNib() override;
    void setSelected(bool selected, bool animated) override;

    static void registerInterfaceFile();

  private:
    std::shared_ptr<UIKit::UIView> backGroundview;
};

}  // namespace lvt
