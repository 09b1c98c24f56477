#pragma once
// A numbered video row: the charts' video pages and the category's video page of the current year.
// The number is the position the list page wrote into the video.

#include "browse/SongRowCell.h"

namespace lvt {

class VideoTypeOneTableViewCell : public SongRowCell {
  public:
    using SongRowCell::SongRowCell;

    // The row's interface file, registered under the class name.
    static void registerInterfaceFile();
};

}  // namespace lvt
