#include "browse/PlaylistTitleMp3SectionTableViewCell.h"

#include "browse/RowViews.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

void PlaylistTitleMp3SectionTableViewCell::registerInterfaceFile() {
    UINib::registerBuilder(
        "PlaylistTitleMp3SectionTableViewCell",
        [](const std::shared_ptr<UIResponder>&) {
            auto cell = make<PlaylistTitleMp3SectionTableViewCell>();
            cell->setFrame(CGRect{0, 0, RowViews::rowWidth, RowViews::sectionTitleHeight});
            auto title = RowViews::label({16, 10, 343, 22}, 17, RowViews::titleColour(), true);
            cell->contentView()->addSubview(title);
            cell->lblPlaylistTitle = title;
            return UINib::Objects{cell};
        });
}

}  // namespace lvt
