#pragma once
// Which list of the device's songs a local song screen shows.

namespace lvt {

enum class SongPageDevice { none = 0, offline = 1, history = 2, playlist = 3, like = 4 };

}  // namespace lvt
