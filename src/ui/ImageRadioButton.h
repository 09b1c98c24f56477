#pragma once
// A button with a round image at its left and its title beside it, and the controller that draws the
// images of a group of them and keeps one selected (by tag).

#include <memory>
#include <optional>
#include <vector>

#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"

namespace lvt {

class ImageRadioButton : public UIKit::UIButton {
  public:
    using UIButton::UIButton;

    std::shared_ptr<UIKit::UIImageView> _imageView;
    // Half the image's smaller side when none.
    std::optional<UIKit::CGFloat> cornerRadiusOfImage;

    virtual void setRadioImage(const std::shared_ptr<UIKit::UIImage>& image);
};

class ImageRadioButtonsControllerDelegate {
  public:
    virtual ~ImageRadioButtonsControllerDelegate() = default;
    virtual void didSelectButton(ImageRadioButton& button) = 0;
};

class ImageRadioButtonsController {
  public:
    std::weak_ptr<ImageRadioButtonsControllerDelegate> delegate;
    std::vector<std::shared_ptr<ImageRadioButton>> radioButtons;
    UIKit::UIColor startGradColorForSelected = UIKit::UIColor::white(0.3);
    UIKit::UIColor endGradColorForSelected = UIKit::UIColor::black();
    UIKit::CGPoint startPointOfGradColor{0, 0};
    UIKit::CGPoint endPointOfGradColor{20, 20};
    UIKit::UIColor strokeColor = UIKit::UIColor::white(2.0 / 3);
    int radioSize = 20;
    long selectedIndex = 0;
    std::shared_ptr<UIKit::UIImage> selectedImage;
    std::shared_ptr<UIKit::UIImage> standartImage;

    // The action of every button of the group.
    void select(ImageRadioButton& sender);
    void updateButtons();
};

}  // namespace lvt
