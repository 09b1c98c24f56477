#pragma once
// A song row with cover: the home page's new songs (kind 1) and album rows of the search suggestions
// (kind 0: the album name is the title).

#include "browse/SongRowCell.h"

namespace lvt {

class SongTypeOneTableViewCell : public SongRowCell {
  public:
    using SongRowCell::SongRowCell;

    // Kind 1 shows the song's title, kind 0 its album.
    void configure(const std::shared_ptr<BaseViewController>& screen, const std::shared_ptr<SongEntity>& song,
                   int kind);

    // The row's interface file, registered under the class name.
    static void registerInterfaceFile();
};

}  // namespace lvt
