#include "library/DownLoadTableViewCell.h"

#include "service/StringUtils.h"
#include "shell/ConstantsSize.h"
#include "shell/Units.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

namespace {
const std::string kFontName = "SFProDisplay-Bold";
}

std::string DownLoadTableViewCell::sizeText(const std::string& fileSize) {
    const bool digits = !fileSize.empty() && fileSize.find_first_not_of("0123456789") == std::string::npos;
    if (!digits)
        return fileSize;
    auto bytes = StringUtils::parseInt64(fileSize);
    return bytes ? Units(*bytes).readableUnit() : fileSize;
}

void DownLoadTableViewCell::awakeFromNib() {
    UITableViewCell::awakeFromNib();
    backGroundview = make<UIView>();
    backGroundview->setBackgroundColor(UIColor::clear());
    // The radio button shows the row's choice, drawn as it is; a touch on it goes to the row.
    if (auto radio = radioButton.lock())
        radio->setUserInteractionEnabled(false);
}

void DownLoadTableViewCell::setSelected(bool selected, bool animated) {
    UITableViewCell::setSelected(selected, animated);
    if (backGroundview) {
        backGroundview->setFrame(bounds());
        setBackgroundView(backGroundview);
    }
}

void DownLoadTableViewCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    setBackgroundColor(UIColor::clear());
}

void DownLoadTableViewCell::configure(const DownLoadEntity& row) {
    const CGFloat size = ConstantsSize::screenWidth() <= 320 ? 13 : 14;
    const UIFont font = UIFont::named(kFontName, size).value_or(UIFont::boldSystemFont(size));
    NSAttributedString text(row.typeTitle, NSAttributes::withFont(font, UIColor::black()));
    text.append(" " + row.typeFile + " ",
                NSAttributes::withFont(font, row.color ? UIColor(*row.color) : UIColor::black()));
    text.append(sizeText(row.fileSize), NSAttributes::withFont(font, UIColor::black()));
    if (auto label = lblDowloadName.lock())
        label->setAttributedText(text);
    if (auto radio = radioButton.lock())
        radio->setSelected(row.isCheck);
}

void DownLoadTableViewCell::radioButtonTouchInside(UIButton& sender) {
    sender.setSelected(!sender.isSelected());
}

void DownLoadTableViewCell::registerInterfaceFile() {
    UINib::registerCell<DownLoadTableViewCell>(
        CGRect{0, 0, 375, 44},
        [](const std::shared_ptr<DownLoadTableViewCell>& cell) {
            auto radio = make<RadioButton>(CGRect{16, 12, 20, 20});
            auto label = make<UILabel>(CGRect{48, 0, 311, 44});
            label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
            cell->contentView()->addSubview(radio);
            cell->contentView()->addSubview(label);
            cell->radioButton = radio;
            cell->lblDowloadName = label;
            radio->addTarget(cell, &DownLoadTableViewCell::radioButtonTouchInside,
                             UIControlEventTouchUpInside);
        });
}

}  // namespace lvt
