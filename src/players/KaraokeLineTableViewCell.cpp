/*
 * Creates one centred, wrapping label when the cell is set up and stretches it over the row at
 * each layout pass.
 */
#include "players/KaraokeLineTableViewCell.h"

#include <algorithm>

#include "shell/UIFontExtension.h"

namespace lvt {

using namespace UIKit;

void KaraokeLineTableViewCell::didInit() {
    UITableViewCell::didInit();
    setBackgroundColor(UIColor::clear());
    selectionStyle = UITableViewCellSelectionStyle::none;
    // A placeholder size; layoutSubviews sets the real frame once the row's bounds are known.
    lblLine_ = make<UILabel>(CGRect{kMargin, 0, 1, 1});
    lblLine_->setFont(UIFontExtension::mySystemFontOfSize(16));
    lblLine_->setNumberOfLines(0);
    lblLine_->setTextColor(UIColor::white());
    lblLine_->setTextAlignment(NSTextAlignment::center);
    contentView()->setBackgroundColor(UIColor::clear());
    contentView()->addSubview(lblLine_);
}

void KaraokeLineTableViewCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    const CGRect b = contentView()->bounds();
    // A row narrower than both margins (32 points) would give a negative width, so the width never
    // falls below 1.
    lblLine_->setFrame({kMargin, 0, std::max<CGFloat>(b.size.width - 2 * kMargin, 1), b.size.height});
}

}  // namespace lvt
