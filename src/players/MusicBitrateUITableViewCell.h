#pragma once
// A row of the quality lists: the quality's name, in the accent colour when it is the active choice and
// white otherwise (also when the choice says nothing).

#include <memory>

#include "service/model/MusicBitrateEntity.h"
#include "uikit/UILabel.h"
#include "uikit/UITableViewCell.h"

namespace lvt {

class MusicBitrateUITableViewCell : public UIKit::UITableViewCell {
  public:
    using UITableViewCell::UITableViewCell;

    static constexpr UIKit::CGFloat kRowHeight = 36;

    std::weak_ptr<UIKit::UILabel> lblMusicBitrateName;

    void configure(const MusicBitrateEntity& entity);

    // The row's interface file, registered under the class name.
    static void registerInterfaceFile();
};

}  // namespace lvt
