#include "ui/ButtonPopupCollectionViewCell.h"

#include "uikit/UIImage.h"

namespace lvt {

void ButtonPopupCollectionViewCell::configure(const ButtonPopupEntity& entity) {
    if (auto image = imageButton.lock())
        image->setImage(UIKit::UIImage::named(entity.image));
    if (auto label = lblButtonName.lock())
        label->setText(entity.title);
}

}  // namespace lvt
