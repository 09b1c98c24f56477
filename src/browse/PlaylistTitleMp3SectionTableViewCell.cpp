/*
 * Builds the section title row: one label in the cell's content view, linked to the cell so that
 * its user can set the text.
 */
#include "browse/PlaylistTitleMp3SectionTableViewCell.h"

#include "browse/RowViews.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

void PlaylistTitleMp3SectionTableViewCell::registerInterfaceFile() {
    UINib::registerCell<PlaylistTitleMp3SectionTableViewCell>(
        CGRect{0, 0, RowViews::rowWidth, RowViews::sectionTitleHeight},
        [](const std::shared_ptr<PlaylistTitleMp3SectionTableViewCell>& cell) {
            auto title = RowViews::label({16, 8, 343, 24}, 17, RowViews::titleColour(), true);
            RowViews::stretchWithRow({title.get()}, {});
            cell->contentView()->addSubview(title);
            // The cell's link is weak; the content view, as the label's superview, keeps it alive.
            cell->lblPlaylistTitle = title;
        });
}

}  // namespace lvt
