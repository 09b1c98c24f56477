/*
 * Answers from info_, with neutral values while it is unset. Getters first call loadIfPossible(),
 * where a subclass may fill the mutable info_; setMediaInfo() replaces what is there.
 */
#include "avfoundation/AVAsset.h"

#include <cmath>

namespace AVFoundation {

CoreMedia::CMTime AVAsset::duration() const {
    loadIfPossible();
    // A NaN length is reported like media not yet opened.
    if (!info_ || std::isnan(info_->duration))
        return CoreMedia::kCMTimeIndefinite;
    // Microsecond steps: 2.5 seconds becomes 2500000/1000000.
    return CoreMedia::CMTimeMakeWithSeconds(info_->duration, 1000000);
}

AVMetadataItems AVAsset::metadata() const {
    loadIfPossible();
    return info_ ? info_->metadata : AVMetadataItems{};
}

AVMetadataItems AVAsset::commonMetadata() const {
    AVMetadataItems common;
    for (const auto& item : metadata())
        if (item->commonKey())
            common.push_back(item);
    return common;
}

std::optional<std::string> AVAsset::lyrics() const {
    loadIfPossible();
    return info_ ? info_->lyrics : std::nullopt;
}

void AVAsset::setMediaInfo(const MediaInfo& info) {
    info_ = info;
}

}  // namespace AVFoundation
