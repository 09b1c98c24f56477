/*
 * Registers a builder that makes the row's label, and fills that label from a quality entry; the
 * cell reaches the label through a weak outlet.
 */
#include "players/MusicBitrateUITableViewCell.h"

#include "shell/ConstantsColor.h"
#include "shell/UIFontExtension.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

void MusicBitrateUITableViewCell::configure(const MusicBitrateEntity& entity) {
    auto label = lblMusicBitrateName.lock();
    if (!label)
        return;
    label->setText(entity.musicBitrateName);
    // Both colours are set on each call, because a reused cell may still carry the accent colour
    // of another row.
    label->setTextColor(entity.isActive.value_or(false) ? ConstantsColor::primary() : UIColor::white());
}

void MusicBitrateUITableViewCell::registerInterfaceFile() {
    UINib::registerCell<MusicBitrateUITableViewCell>(
        CGRect{0, 0, 120, kRowHeight},
        [](const std::shared_ptr<MusicBitrateUITableViewCell>& cell) {
            cell->setBackgroundColor(UIColor::clear());
            cell->contentView()->setBackgroundColor(UIColor::clear());
            // 96 is the design width of 120 less 12 on each side; the mask stretches it with the
            // row.
            auto name = make<UILabel>(CGRect{12, 0, 96, kRowHeight});
            name->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
            name->setFont(UIFontExtension::mySystemFontOfSize(14));
            name->setTextAlignment(NSTextAlignment::center);
            name->setTextColor(UIColor::white());
            cell->contentView()->addSubview(name);
            // The content view owns the label, so it must be added there before this weak outlet
            // is all that refers to it.
            cell->lblMusicBitrateName = name;
        });
}

}  // namespace lvt
