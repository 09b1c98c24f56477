#pragma once
// An animated GIF decoded into whole frames (each frame composed over the earlier ones as the file's
// disposal modes say) with the time each stays on screen. Delays under 20 ms read as 100 ms, as
// browsers show them. Files whose frames would need more than 256 MB decoded are refused.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "uikit/UIImage.h"

namespace GIFView {

class GIFImage {
  public:
    // None when the bytes are not a GIF with at least one frame.
    static std::shared_ptr<GIFImage> fromData(std::string_view bytes, double levelOfIntegrity = 1.0);
    // An image of the bundle's "images" resource folder: "source.gif" (or "source", of the type "gif").
    static std::shared_ptr<GIFImage> named(const std::string& name, double levelOfIntegrity = 1.0);

    const std::vector<std::shared_ptr<UIKit::UIImage>>& frames() const { return frames_; }
    // Seconds per frame.
    const std::vector<double>& delays() const { return delays_; }
    double totalDuration() const;
    UIKit::CGSize size() const { return size_; }
    // The repeat count written in the file (0: for ever), none when it has none.
    std::optional<int> fileLoopCount() const { return fileLoopCount_; }
    // The quality level the image was asked for; every frame is kept whatever it is.
    double levelOfIntegrity() const { return levelOfIntegrity_; }
    // The resource name, for named images.
    const std::string& name() const { return name_; }

  private:
    std::vector<std::shared_ptr<UIKit::UIImage>> frames_;
    std::vector<double> delays_;
    UIKit::CGSize size_;
    std::optional<int> fileLoopCount_;
    double levelOfIntegrity_ = 1.0;
    std::string name_;
};

}  // namespace GIFView
