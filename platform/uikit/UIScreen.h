#pragma once
// The main screen and the device. Both are settable by tests and reset between them: the screen is
// 375 x 667 points at scale 2, portrait; the device is a phone running system "13.0" whose model
// identifier is the machine field of uname() unless one is set.

#include <string>

#include "uikit/UIGeometry.h"

namespace UIKit {

class UIScreen {
  public:
    static UIScreen& main();

    CGRect bounds() const { return {0, 0, size_.width, size_.height}; }
    CGFloat scale() const { return scale_; }
    // Pixels: bounds x scale, portrait, unless set.
    CGRect nativeBounds() const;

    void setSize(CGSize size) { size_ = size; }
    void setScale(CGFloat scale) { scale_ = scale; }
    void setNativeBounds(CGRect pixels) {
        nativeBounds_ = pixels;
        nativeSet_ = true;
    }
    // Swaps width and height; the application's windows take the new bounds and lay out again.
    void rotate();
    void reset();

  private:
    UIScreen();
    CGSize size_{375, 667};
    CGFloat scale_ = 2;
    CGRect nativeBounds_;
    bool nativeSet_ = false;
};

enum class UIUserInterfaceIdiom { unspecified = -1, phone = 0, pad = 1, tv = 2, carPlay = 3, mac = 5 };
enum class UIDeviceOrientation {
    unknown,
    portrait,
    portraitUpsideDown,
    landscapeLeft,
    landscapeRight,
    faceUp,
    faceDown
};

class UIDevice {
  public:
    static UIDevice& current();

    UIUserInterfaceIdiom userInterfaceIdiom() const { return idiom_; }
    void setUserInterfaceIdiom(UIUserInterfaceIdiom idiom) { idiom_ = idiom; }
    UIDeviceOrientation orientation() const { return orientation_; }
    void setOrientation(UIDeviceOrientation o) { orientation_ = o; }
    const std::string& systemVersion() const { return systemVersion_; }
    void setSystemVersion(std::string v) { systemVersion_ = std::move(v); }
    // Whether systemVersion is at least major.minor.
    bool isAtLeast(int major, int minor = 0) const;
    std::string systemName() const { return "iOS"; }
    // The hardware model identifier; uname()'s machine field unless set.
    std::string modelIdentifier() const;
    void setModelIdentifier(std::string id) { model_ = std::move(id); }
    void reset();

  private:
    UIDevice() = default;
    UIUserInterfaceIdiom idiom_ = UIUserInterfaceIdiom::phone;
    UIDeviceOrientation orientation_ = UIDeviceOrientation::portrait;
    std::string systemVersion_ = "13.0";
    std::string model_;
};

}  // namespace UIKit
