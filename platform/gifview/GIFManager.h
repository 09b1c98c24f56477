#pragma once
// Plays GIF images into image views on the run loop's clock: each frame stays for its delay, and the
// animation repeats loopCount times (-1: for ever), then stays on the last frame. A view that goes
// away stops its animation. Main thread only.
//
//   GIFView::setGifImage(imgLoading, GIFView::GIFImage::named("source.gif", 0.8));

#include <map>
#include <memory>
#include <optional>

#include "foundation/RunLoop.h"
#include "gifview/GIFImage.h"
#include "uikit/UIImageView.h"

namespace GIFView {

class GIFManager {
  public:
    // The manager of the app (dropped by the process reset).
    static GIFManager& shared();
    ~GIFManager();

    // Shows the first frame and starts playing; replaces what the view played before.
    void setGifImage(const std::shared_ptr<UIKit::UIImageView>& view, std::shared_ptr<GIFImage> gif,
                     int loopCount = -1);
    void startAnimating(const std::shared_ptr<UIKit::UIImageView>& view);
    void stopAnimating(const std::shared_ptr<UIKit::UIImageView>& view);

    bool isAnimating(const std::shared_ptr<UIKit::UIImageView>& view) const;
    std::shared_ptr<GIFImage> gifImage(const std::shared_ptr<UIKit::UIImageView>& view) const;
    std::optional<std::size_t> currentFrame(const std::shared_ptr<UIKit::UIImageView>& view) const;
    std::optional<int> loopCount(const std::shared_ptr<UIKit::UIImageView>& view) const;

  private:
    struct Playback {
        std::shared_ptr<GIFImage> gif;
        int loopCount = -1;
        int loopsDone = 0;
        std::size_t frame = 0;
        Foundation::RunLoop::WorkId pending = 0;
        bool animating = false;
    };
    using Key = std::weak_ptr<UIKit::UIImageView>;

    Playback* find(const std::shared_ptr<UIKit::UIImageView>& view);
    const Playback* find(const std::shared_ptr<UIKit::UIImageView>& view) const;
    void schedule(const std::shared_ptr<UIKit::UIImageView>& view, Playback& p);
    void step(const Key& key);

    std::map<Key, Playback, std::owner_less<>> playing_;
};

void setGifImage(const std::shared_ptr<UIKit::UIImageView>& view, std::shared_ptr<GIFImage> gif,
                 GIFManager& manager = GIFManager::shared(), int loopCount = -1);

}  // namespace GIFView
