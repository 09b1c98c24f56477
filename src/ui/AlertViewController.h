#pragma once
// A small alert screen: a title, a body text and one or two buttons bound to actions. It is presented
// through a Presenter of type alert and lets the presentation round its box. Its view comes from the
// interface file "AlertViewController" (a default layout is registered when none is).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/AlertAction.h"
#include "ui/CornerRadiusSettable.h"
#include "uikit/UIButton.h"
#include "uikit/UIFont.h"
#include "uikit/UILabel.h"
#include "uikit/UIViewController.h"

namespace lvt {

class AlertViewController : public UIKit::UIViewController, public CornerRadiusSettable {
  public:
    AlertViewController(std::optional<std::string> title = std::nullopt,
                        std::optional<std::string> body = std::nullopt,
                        std::optional<UIKit::UIFont> titleFont = std::nullopt,
                        std::optional<UIKit::UIFont> bodyFont = std::nullopt,
                        std::optional<UIKit::UIFont> buttonFont = std::nullopt);
    // Not supported: stops the program.
    [[noreturn]] explicit AlertViewController(const UIKit::NSCoder&);

    const std::string& titleText() const { return titleText_; }
    // Also updates the title label once the view is loaded.
    void setTitleText(std::string text);
    const std::string& bodyText() const { return bodyText_; }
    void setBodyText(std::string text);
    bool autoDismiss = true;
    bool dismissAnimated = true;
    std::optional<UIKit::UIFont> titleFont;
    std::optional<UIKit::UIFont> bodyFont;
    std::optional<UIKit::UIFont> buttonFont;
    const std::vector<std::shared_ptr<AlertAction>>& actions() const { return actions_; }

    // Outlets of the interface file.
    std::weak_ptr<UIKit::UILabel> titleLabel;
    std::weak_ptr<UIKit::UILabel> bodyLabel;
    std::weak_ptr<UIKit::UIButton> firstButton;
    std::weak_ptr<UIKit::UIButton> secondButton;
    std::weak_ptr<UIKit::UIView> containerView;

    // Keeps at most two actions; later ones are ignored.
    void addAction(const std::shared_ptr<AlertAction>& action);
    void setContainerCornerRadius(UIKit::CGFloat radius) override;

    void didSelectFirstAction(UIKit::UIButton& sender);
    void didSelectSecondAction(UIKit::UIButton& sender);

    void loadView() override;
    void viewDidLoad() override;

    // The default layout of the interface file.
    static void registerInterfaceFile();
    // Registers the two default fonts from the bundle's "ttf" files, once per process.
    static void registerAlertFonts();
    // Registers the bundle's font file `name`.ttf. False when it is missing, unreadable, not a font or
    // already registered.
    static bool registerFont(const std::string& name);

  private:
    void applyFonts();
    void applyTexts();
    void applyActions();
    void dismissSelf();

    std::string titleText_;
    std::string bodyText_;
    std::vector<std::shared_ptr<AlertAction>> actions_;
};

}  // namespace lvt
