#pragma once
// The outlets of the cells that show a song, an album or a video of the catalogue: the song and video
// rows, the album tiles, the home page's slider and video grid. A cell's interface file connects those
// it has; the others stay empty and are passed over.

#include <memory>

#include "service/model/SongEntity.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"

namespace lvt {

struct SongCellOutlets {
    std::weak_ptr<UIKit::UIImageView> imgSong;
    std::weak_ptr<UIKit::UILabel> lblSongName;
    std::weak_ptr<UIKit::UILabel> lblSingerName;
    std::weak_ptr<UIKit::UILabel> lblMusicBitrate;
    std::weak_ptr<UIKit::UILabel> lblTimer;
    std::weak_ptr<UIKit::UILabel> lblWatch;

    // A song (its title) or an album (its name), with the singer, the quality and the cover; an online
    // video, one that may be playing (its title in the accent colour while it plays), or a stored one (its
    // own picture, nothing loaded), with the singer, the view count, the duration and the thumbnail.
    enum class Binding { song, album, video, playingVideo, storedVideo };
    void show(const SongEntity& entry, Binding binding) const;
};

}  // namespace lvt
