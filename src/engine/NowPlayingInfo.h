#pragma once
// The lock-screen information of an item and the playback figures, and the test that tells whether a URL
// plays without the network.

#include <optional>

#include "engine/AudioItem.h"
#include "foundation/URL.h"
#include "mediaplayer/MPNowPlayingInfoCenter.h"

namespace lvt {

// Replaces the centre's information as a whole: the item's title, artist, album, track count and number
// and artwork when it has them, the duration and elapsed time when given, and the rate always.
void updateNowPlayingInfo(MediaPlayer::MPNowPlayingInfoCenter& center, const AudioItem& item,
                          std::optional<double> duration, std::optional<double> elapsedTime, float rate);

// A file URL, the device music library's scheme "ipod-library", or the host "localhost" or "127.0.0.1"
// (exact, case-sensitive comparisons).
bool isOfflineURL(const Foundation::URL& url);

}  // namespace lvt
