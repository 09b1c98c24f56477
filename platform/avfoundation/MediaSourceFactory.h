#pragma once
// Chooses what an asset loads from, by its URL: "scripted" media registered by tests, local files,
// http(s) streams, the device library (never playable here), or a custom scheme answered by the
// asset's resource-loader delegate.

#include <memory>

#include "avfoundation/AVAsset.h"
#include "avfoundation/MediaSource.h"

namespace AVFoundation {

class MediaSourceFactory {
  public:
    // The source, or none with `error` saying why the asset cannot be played.
    static std::shared_ptr<MediaSource> make(const std::shared_ptr<AVAsset>& asset,
                                             Foundation::NSError& error);
};

}  // namespace AVFoundation
