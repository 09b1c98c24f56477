#pragma once
// A numbered song row with cover: the charts' music pages. The number is the position the list
// page wrote into the song.

#include "browse/SongRowCell.h"

namespace lvt {

class SongTypeThreeTableViewCell : public SongRowCell {
  public:
    using SongRowCell::SongRowCell;

    // The row's interface file, registered under the class name.
    static void registerInterfaceFile();
};

}  // namespace lvt
