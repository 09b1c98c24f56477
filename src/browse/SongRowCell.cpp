#include "browse/SongRowCell.h"

#include "shell/BaseViewController.h"
#include "shell/Service.h"

namespace lvt {

void SongRowCell::bind(const std::shared_ptr<BaseViewController>& screen,
                       const std::shared_ptr<SongEntity>& song, bool isSong) {
    baseViewController = screen;
    entity = song;
    if (song) {
        Service::bindSong(*song, lblSongName.lock(), lblSingerName.lock(), lblMusicBitrate.lock(),
                          imgSong.lock(), isSong);
    }
}

void SongRowCell::btnDotTouchUpInside(UIKit::UIButton&) {
    RowViews::showActionSheet(baseViewController, entity);
}

}  // namespace lvt
