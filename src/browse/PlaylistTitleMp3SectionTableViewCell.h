#pragma once
// A section title row; its user sets the title's text.

#include <memory>

#include "uikit/UILabel.h"
#include "uikit/UITableViewCell.h"

namespace lvt {

class PlaylistTitleMp3SectionTableViewCell : public UIKit::UITableViewCell {
  public:
    using UITableViewCell::UITableViewCell;

    std::weak_ptr<UIKit::UILabel> lblPlaylistTitle;

    static void registerInterfaceFile();
};

}  // namespace lvt
