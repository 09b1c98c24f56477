#pragma once
// A piece of media: its duration, its metadata and its lyrics. What a player item learns when it opens
// the media is kept here; a local file's asset reads its tags on first request.

#include <optional>
#include <string>

#include "avfoundation/AVMetadataItem.h"
#include "avfoundation/MediaReader.h"
#include "coremedia/CMTime.h"

namespace AVFoundation {

class AVAsset {
  public:
    virtual ~AVAsset() = default;

    // Indefinite until known.
    CoreMedia::CMTime duration() const;
    // Every metadata item, and those with a common key.
    AVMetadataItems metadata() const;
    AVMetadataItems commonMetadata() const;
    std::optional<std::string> lyrics() const;

    // What opening the media found (the player item calls it).
    void setMediaInfo(const MediaInfo& info);

  protected:
    // Reads the media's tags now when that can be done without waiting (local files).
    virtual void loadIfPossible() const {}
    mutable std::optional<MediaInfo> info_;
};

}  // namespace AVFoundation
