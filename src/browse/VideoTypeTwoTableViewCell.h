#pragma once
// A video row: the search results' and categories' video pages, and the video screen's lists, where
// the playing video's title is drawn in the accent colour (markPlaying). A stored video shows its own
// picture.

#include "browse/SongRowCell.h"

namespace lvt {

class VideoTypeTwoTableViewCell : public SongRowCell {
  public:
    using SongRowCell::SongRowCell;

    void configure(const std::shared_ptr<BaseViewController>& screen,
                   const std::shared_ptr<SongEntity>& video, bool markPlaying);

    // The row's interface file, registered under the class name.
    static void registerInterfaceFile();
};

}  // namespace lvt
