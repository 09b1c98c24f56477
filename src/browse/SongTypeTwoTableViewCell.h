#pragma once
// A song row with cover, title, singer and quality: the list pages' songs and the new songs.

#include "browse/SongRowCell.h"

namespace lvt {

class SongTypeTwoTableViewCell : public SongRowCell {
  public:
    using SongRowCell::SongRowCell;

    // The row's interface file, registered under the class name.
    static void registerInterfaceFile();
};

}  // namespace lvt
