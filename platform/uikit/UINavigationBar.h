#pragma once
// The navigation bar: a background subview ("_UIBarBackground"; "_UINavigationBarBackground" on systems
// below 10) kept at the bar's bounds whenever they change (so before any subclass layout runs), and the
// top item's title view. A title view whose intrinsic width is UILayoutFittingExpandedSize's fills the
// title area (the bar less 8 points each side); others keep their size, centred. Appearance-proxy values
// apply to bars created later.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "uikit/UIColor.h"
#include "uikit/UIView.h"

namespace UIKit {

class UIImage;
class UIViewController;

enum class UIBarStyle { defaultStyle = 0, black = 1, blackTranslucent = 2 };
enum class UIBarMetrics { defaultMetrics, compact };

class UIBarBackgroundView : public UIView {
  public:
    explicit UIBarBackgroundView(std::string name) : name_(std::move(name)) {}
    std::string className() const override { return name_; }

  private:
    std::string name_;
};

class UINavigationBar : public UIView {
  public:
    struct Appearance {
        std::optional<UIColor> tintColor;
        std::optional<UIColor> barTintColor;
        std::optional<bool> isTranslucent;
        std::shared_ptr<UIImage> shadowImage;
        std::shared_ptr<UIImage> backgroundImage;
        bool backgroundImageSet = false;
    };
    // The appearance proxy (reset between tests).
    static Appearance& appearance();

    UINavigationBar() = default;
    explicit UINavigationBar(const CGRect& frame) : UIView(frame) {}
    explicit UINavigationBar(const NSCoder& coder) : UIView(coder) {}

    UIBarStyle barStyle = UIBarStyle::defaultStyle;
    bool isTranslucent = true;
    std::optional<UIColor> barTintColor;
    std::shared_ptr<UIImage> shadowImage;
    std::shared_ptr<UIImage> backgroundImage(UIBarMetrics m) const;
    void setBackgroundImage(std::shared_ptr<UIImage> image, UIBarMetrics m);
    CGFloat titleVerticalPositionAdjustment(UIBarMetrics m) const;
    void setTitleVerticalPositionAdjustment(CGFloat adjustment, UIBarMetrics m);

    std::shared_ptr<UIView> backgroundView() const { return background_; }
    // The controller whose navigation item the bar shows.
    void setTopViewController(const std::shared_ptr<UIViewController>& vc);
    std::shared_ptr<UIViewController> topViewController() const { return top_.lock(); }

    void setFrame(const CGRect& frame) override;
    void setBounds(const CGRect& bounds) override;
    void layoutSubviews() override;
    CGSize sizeThatFits(CGSize size) const override { return {size.width, 44}; }
    std::optional<std::string> dumpText() const override;

  protected:
    void didInit() override;

  private:
    void showBackgroundImage();
    std::shared_ptr<UIView> background_;
    std::weak_ptr<UIViewController> top_;
    std::shared_ptr<UIView> titleView_;
    std::map<UIBarMetrics, std::shared_ptr<UIImage>> backgroundImages_;
    std::map<UIBarMetrics, CGFloat> titleAdjustments_;
};

}  // namespace UIKit
