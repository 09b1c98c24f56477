#pragma once
// One button of the song action sheet: its icon and its name. The action sheet registers it under the
// interface file "ButtonPopupCollectionViewCell", which connects both outlets.

#include <memory>

#include "service/model/ButtonPopupEntity.h"
#include "uikit/UICollectionViewCell.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"

namespace lvt {

class ButtonPopupCollectionViewCell : public UIKit::UICollectionViewCell {
  public:
    static inline const std::string kReuseIdentifier = "ButtonPopupCollectionViewCellID";

    using UICollectionViewCell::UICollectionViewCell;

    std::weak_ptr<UIKit::UIImageView> imageButton;
    std::weak_ptr<UIKit::UILabel> lblButtonName;

    void configure(const ButtonPopupEntity& entity);

    // The tile at the action sheet's size: the icon centred above a label of up to two lines.
    static void registerInterfaceFile();
};

}  // namespace lvt
