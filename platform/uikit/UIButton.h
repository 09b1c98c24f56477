/*
 * Holds what a button shows in maps keyed by control state bits and passes the entries for the
 * current state to two subviews. Value setters and the overridden state setters end in the private
 * refresh, while the getters resolve fallbacks through lookup. The constructors leave the subviews
 * null; didInit creates them.
 */
#pragma once
// A button: titles, title colours, images and background images per control state (a state without its
// own value falls back to normal), a title label and an image view laid out inside the content insets
// (image, then title, as a group aligned by the content alignments).

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "uikit/UIControl.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"

namespace UIKit {

// Within the button's own code just system differs from the rest: its label font is 15 instead of
// 18 and its normal title colour is blue instead of white.
enum class UIButtonType { custom, system, detailDisclosure, infoLight, infoDark, contactAdd, close };

class UIButton : public UIControl {
  public:
    explicit UIButton(UIButtonType type = UIButtonType::custom) : type_(type) {}
    // The frame and coder constructors leave type_ at its default, custom.
    explicit UIButton(const CGRect& frame) : UIControl(frame) {}
    explicit UIButton(const NSCoder& coder) : UIControl(coder) {}
    static std::shared_ptr<UIButton> withType(UIButtonType type) { return make<UIButton>(type); }
    UIButtonType buttonType() const { return type_; }

    // Passing nullopt removes the entry, so the state falls back again. An empty string is an
    // entry of its own: it stops the fallback and hides the label.
    void setTitle(std::optional<std::string> title, unsigned state = UIControlStateNormal);
    std::optional<std::string> title(unsigned state = UIControlStateNormal) const;
    void setAttributedTitle(std::optional<NSAttributedString> title, unsigned state = UIControlStateNormal);
    std::optional<NSAttributedString> attributedTitle(unsigned state = UIControlStateNormal) const;
    void setTitleColor(std::optional<UIColor> colour, unsigned state = UIControlStateNormal);
    std::optional<UIColor> titleColor(unsigned state = UIControlStateNormal) const;
    void setImage(std::shared_ptr<UIImage> image, unsigned state = UIControlStateNormal);
    std::shared_ptr<UIImage> image(unsigned state = UIControlStateNormal) const;
    void setBackgroundImage(std::shared_ptr<UIImage> image, unsigned state = UIControlStateNormal);
    std::shared_ptr<UIImage> backgroundImage(unsigned state = UIControlStateNormal) const;

    // For the current state.
    std::optional<std::string> currentTitle() const { return title(state()); }
    std::shared_ptr<UIImage> currentImage() const { return image(state()); }
    std::optional<UIColor> currentTitleColor() const { return titleColor(state()); }

    // Null until didInit has run, as is the image view.
    const std::shared_ptr<UILabel>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<UIImageView>& imageView() const { return imageView_; }

    // Plain fields: writing one does not ask for layout, so the change shows at the next layout
    // pass.
    UIEdgeInsets contentEdgeInsets;
    UIEdgeInsets titleEdgeInsets;
    UIEdgeInsets imageEdgeInsets;
    bool adjustsImageWhenHighlighted = true;
    bool showsTouchWhenHighlighted = false;

    void setEnabled(bool e) override;
    void setSelected(bool s) override;
    void setHighlighted(bool h) override;
    void layoutSubviews() override;
    // The background image of the current state, stretched over the bounds.
    void draw(const CGRect& rect) override;
    CGSize sizeThatFits(CGSize size) const override;
    // The bounds passed here have no effect on the result, because sizeThatFits ignores its
    // argument.
    CGSize intrinsicContentSize() const override { return sizeThatFits(bounds().size); }
    std::optional<std::string> dumpText() const override { return currentTitle(); }

  protected:
    void didInit() override;

  private:
    // Defined in the source file, which works because the private template is used just there.
    template <class T>
    static std::optional<T> lookup(const std::map<unsigned, T>& m, unsigned state);
    void refresh();

    UIButtonType type_ = UIButtonType::custom;
    std::map<unsigned, std::string> titles_;
    std::map<unsigned, NSAttributedString> attributedTitles_;
    std::map<unsigned, UIColor> titleColors_;
    // A key with a null image counts as found and ends the lookup, here and in the background map.
    std::map<unsigned, std::shared_ptr<UIImage>> images_;
    std::map<unsigned, std::shared_ptr<UIImage>> backgroundImages_;
    std::shared_ptr<UILabel> titleLabel_;
    std::shared_ptr<UIImageView> imageView_;
};

}  // namespace UIKit
