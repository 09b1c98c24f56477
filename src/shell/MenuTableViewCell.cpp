/*
 * Draws a menu header whose selection shows as a background colour. One background view is made
 * when the cell wakes from its interface file and is then reused at each selection change.
 */
#include "shell/MenuTableViewCell.h"

#include "shell/ConstantsColor.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

void MenuTableViewCell::awakeFromNib() {
    UITableViewCell::awakeFromNib();
    backGroundview = make<UIView>(bounds());
    backGroundview->setBackgroundColor(UIColor::clear());
    // The built-in highlight is turned off, leaving the colour set in setSelected as the only sign
    // of selection.
    selectionStyle = UITableViewCellSelectionStyle::none;
}

void MenuTableViewCell::setSelected(bool selected, bool animated) {
    UITableViewCell::setSelected(selected, animated);
    if (!backGroundview)
        return;
    // The cell may have been resized since the view was made, so the frame is taken anew.
    backGroundview->setFrame(bounds());
    backGroundview->setBackgroundColor(selected ? ConstantsColor::primary() : UIColor::clear());
    setBackgroundView(backGroundview);
}

void MenuTableViewCell::registerInterfaceFile() {
    UINib::registerRoot<MenuTableViewCell>([] {
        auto cell = make<MenuTableViewCell>(UITableViewCellStyle::defaultStyle, "MenuTableViewCell");
        cell->setFrame(CGRect{0, 0, 250, 48});
        // The width of 218 leaves a margin of 16 on both sides of the 250 wide cell, and the
        // flexible width keeps those margins when the cell grows.
        auto title = make<UILabel>(CGRect{16, 0, 218, 48});
        title->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        title->setTextColor(UIColor::white());
        cell->contentView()->addSubview(title);
        cell->lblMenuParentName = title;
        return cell;
    });
}

}  // namespace lvt
