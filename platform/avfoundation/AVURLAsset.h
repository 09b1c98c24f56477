#pragma once
// An asset at a URL: a local file, an http(s) stream, a scripted test medium, or a custom scheme whose
// bytes a resource-loader delegate provides.

#include <memory>

#include "avfoundation/AVAsset.h"
#include "avfoundation/AVAssetResourceLoader.h"
#include "foundation/URL.h"

namespace AVFoundation {

class AVURLAsset : public AVAsset {
  public:
    explicit AVURLAsset(Foundation::URL url);

    const Foundation::URL& url() const { return url_; }
    const std::shared_ptr<AVAssetResourceLoader>& resourceLoader() const { return resourceLoader_; }

  protected:
    void loadIfPossible() const override;

  private:
    Foundation::URL url_;
    std::shared_ptr<AVAssetResourceLoader> resourceLoader_;
    mutable bool triedLocal_ = false;
};

}  // namespace AVFoundation
