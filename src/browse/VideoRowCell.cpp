/*
 * Fills a video row in one of three ways and opens the action sheet from its dot button. Binding
 * stores the screen and the video that the button uses later, so a reused row acts on its latest
 * video.
 */
#include "browse/VideoRowCell.h"

#include "shell/BaseViewController.h"
#include "shell/Service.h"

namespace lvt {

void VideoRowCell::bind(const std::shared_ptr<BaseViewController>& screen,
                        const std::shared_ptr<SongEntity>& video, Binding binding) {
    baseViewController = screen;
    entity = video;
    // The null video is already stored by now, while the labels and the picture keep what they
    // showed.
    if (!video)
        return;
    const auto title = lblSongName.lock();
    const auto singer = lblSingerName.lock();
    const auto watch = lblWatch.lock();
    const auto timer = lblTimer.lock();
    const auto image = imgSong.lock();
    // The three calls take the same outlets and differ only in how the video is presented; the
    // position label is not set here.
    switch (binding) {
        case Binding::online:
            Service::bindVideoItem(*video, title, singer, watch, timer, image);
            break;
        case Binding::playing:
            Service::bindPlayingVideoItem(*video, title, singer, watch, timer, image);
            break;
        case Binding::stored:
            Service::bindOfflineVideoItem(*video, title, singer, watch, timer, image);
            break;
    }
}

void VideoRowCell::btnDotTouchUpInside(UIKit::UIButton&) {
    RowViews::showActionSheet(baseViewController, entity);
}

}  // namespace lvt
