#pragma once
// A numbered video row: the charts' video pages and the category's video page of the current year.
// The number is the position the list page wrote into the video.

#include "browse/VideoRowCell.h"

namespace lvt {

class VideoTypeOneTableViewCell : public VideoRowCell {
  public:
    using VideoRowCell::VideoRowCell;

    void configure(const std::shared_ptr<BaseViewController>& screen,
                   const std::shared_ptr<SongEntity>& video);

    // The row's interface file, registered under the class name.
    static void registerInterfaceFile();
};

}  // namespace lvt
