/*
 * Reads a file URL's media information on demand, leaving other URLs alone.
 */
#include "avfoundation/AVURLAsset.h"

namespace AVFoundation {

AVURLAsset::AVURLAsset(Foundation::URL url)
    : url_(std::move(url)), resourceLoader_(std::make_shared<AVAssetResourceLoader>()) {}

void AVURLAsset::loadIfPossible() const {
    if (info_ || triedLocal_ || !url_.isFileURL())
        return;
    // Set before opening, so a file that fails is not tried again.
    triedLocal_ = true;
    Foundation::NSError error;
    if (auto reader = MediaReader::openFile(url_.path(), &error))
        info_ = reader->info();
}

}  // namespace AVFoundation
