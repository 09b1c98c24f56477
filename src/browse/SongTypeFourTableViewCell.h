#pragma once
// A text-only song row (title, singer, quality): the song rows of the search suggestions. It loads no
// picture.

#include "browse/SongRowCell.h"

namespace lvt {

class SongTypeFourTableViewCell : public SongRowCell {
  public:
    using SongRowCell::SongRowCell;

    // The row's interface file, registered under the class name.
    static void registerInterfaceFile();
};

}  // namespace lvt
