/*
 * Fills a popup tile from its entity and registers the layout that creates such tiles. The builder
 * returns the cell itself as the root and connects the two weak outlets that configure writes to;
 * an outlet left unset is skipped.
 */
#include "ui/ButtonPopupCollectionViewCell.h"

#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UINib.h"
#include "uikit/UIScreen.h"

namespace lvt {

void ButtonPopupCollectionViewCell::configure(const ButtonPopupEntity& entity) {
    if (auto image = imageButton.lock())
        image->setImage(UIKit::UIImage::named(entity.image));
    if (auto label = lblButtonName.lock())
        label->setText(entity.title);
}

void ButtonPopupCollectionViewCell::registerInterfaceFile() {
    using namespace UIKit;
    UINib::registerRoot<ButtonPopupCollectionViewCell>([] {
        // A third of the screen less one point, so three tiles fit in a row with room to spare: a
        // 375-point screen gives 124.
        const CGFloat width = UIScreen::main().bounds().size.width / 3 - 1;
        auto cell = make<ButtonPopupCollectionViewCell>(CGRect{0, 0, width, 66});
        // Centres the 28-point icon: at a width of 124 it starts at 48, and equal flexible side
        // margins keep it centred when the cell is resized.
        auto icon = make<UIImageView>(CGRect{(width - 28) / 2, 4, 28, 28});
        icon->setContentMode(UIViewContentMode::scaleAspectFit);
        icon->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin |
                                  UIViewAutoresizingFlexibleRightMargin);
        auto label = make<UILabel>(CGRect{4, 34, width - 8, 30});
        label->setFont(UIFont::named("SFProDisplay-Regular", 11).value_or(UIFont::systemFont(11)));
        label->setTextColor(UIColor::black());
        label->setTextAlignment(NSTextAlignment::center);
        label->setNumberOfLines(2);
        label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
        cell->contentView()->addSubview(icon);
        cell->contentView()->addSubview(label);
        cell->imageButton = icon;
        cell->lblButtonName = label;
        return cell;
    });
}

}  // namespace lvt
