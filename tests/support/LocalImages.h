#pragma once
// Pictures of this device (local covers) are decoded on the image loader's work queue, which posts them
// to the main loop: waiting for them lets the main loop run until none is left to come.

#include "imageloader/RemoteImageLoader.h"
#include "support/TestSupport.h"

namespace lvt::testing {

inline bool awaitLocalImages() {
    return waitFor([] { return ImageLoader::RemoteImageLoader::shared()->pendingLocalCount() == 0; },
                   "the local pictures");
}

}  // namespace lvt::testing
