#pragma once
// How playback was started; decides the play queue of an online song (the caller's list, the reply's
// suggestions, or the current queue topped up with them).

namespace lvt {

enum class ListentType {
    clickPlayerBottom = 0,
    clickItemVideoSingle = 1,
    clickItemVideoHavePlaylist = 2,
    clickItemMp3 = 3,
    clickItemVideo = 4,
    clickItemSingle = 5,
    clickItemPlaylist = 6,
    clickItemHavePlaylist = 7,
    clickItemAlbum = 8,
    clickItemSinger = 9,
};

}  // namespace lvt
