/*
 * Builds a popup row in code and fills it from one quality entry. The content view owns the radio
 * button and the label, while the cell keeps weak outlets to them, which is why each use locks
 * first.
 */
#include "account/SettingPopupTableViewCell.h"

#include "shell/ConstantsColor.h"
#include "shell/UIFontExtension.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

void SettingPopupTableViewCell::awakeFromNib() {
    UITableViewCell::awakeFromNib();
    // The radio button shows the row's choice, drawn as it is; a touch on it goes to the row.
    if (auto button = radio.lock())
        button->setUserInteractionEnabled(false);
}

// The mark is set both ways, so a reused cell loses the one it had. An entry whose isActive is
// unset counts as not chosen.
void SettingPopupTableViewCell::configure(const MusicBitrateEntity& entity) {
    if (auto label = lblMusicBitrate.lock())
        label->setText(entity.musicBitrateName);
    if (auto button = radio.lock())
        button->setSelected(entity.isActive.value_or(false));
}

void SettingPopupTableViewCell::registerInterfaceFile() {
    UINib::registerCell<SettingPopupTableViewCell>(
        CGRect{0, 0, 375, 50},
        [](const std::shared_ptr<SettingPopupTableViewCell>& cell) {
            // 14 above, 22 for the button and 14 below fill the row's 50, which centres the
            // button.
            auto button = make<RadioButton>(CGRect{20, 14, 22, 22});
            button->setOuterCircleColor(ConstantsColor::primary());
            button->setInnerCircleCircleColor(ConstantsColor::primary());
            button->setOuterCircleLineWidth(2);
            auto label = make<UILabel>(CGRect{58, 0, 300, 50});
            label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
            label->setFont(UIFontExtension::mySystemFontOfSize(16));
            cell->contentView()->addSubview(button);
            cell->contentView()->addSubview(label);
            cell->radio = button;
            cell->lblMusicBitrate = label;
        });
}

}  // namespace lvt
