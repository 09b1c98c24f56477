#pragma once
// Which playlists a playlist screen lists.

namespace lvt {

enum class PlaylistType { online = 0, offline = 1, topic = 2 };

}  // namespace lvt
