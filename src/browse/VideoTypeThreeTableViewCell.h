#pragma once
// A video row of the search suggestions.

#include "browse/SongRowCell.h"

namespace lvt {

class VideoTypeThreeTableViewCell : public SongRowCell {
  public:
    using SongRowCell::SongRowCell;

    // The row's interface file, registered under the class name.
    static void registerInterfaceFile();
};

}  // namespace lvt
