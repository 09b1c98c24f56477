#pragma once
// A video row of the search suggestions.

#include "browse/VideoRowCell.h"

namespace lvt {

class VideoTypeThreeTableViewCell : public VideoRowCell {
  public:
    using VideoRowCell::VideoRowCell;

    void configure(const std::shared_ptr<BaseViewController>& screen,
                   const std::shared_ptr<SongEntity>& video);

    // The row's interface file, registered under the class name.
    static void registerInterfaceFile();
};

}  // namespace lvt
