#pragma once
// Visual effects: a blur effect of a style, and the view that shows an effect. A blur effect view blurs
// what lies beneath it (20 points) and lays the style's tint over it: extra light and light whiten,
// dark darkens, regular and prominent lighten a little.

#include <memory>

#include "uikit/UIView.h"

namespace UIKit {

enum class UIBlurEffectStyle { extraLight, light, dark, regular, prominent };

class UIVisualEffect {
  public:
    virtual ~UIVisualEffect() = default;
};

class UIBlurEffect : public UIVisualEffect {
  public:
    explicit UIBlurEffect(UIBlurEffectStyle style) : style_(style) {}
    static std::shared_ptr<UIBlurEffect> effectWithStyle(UIBlurEffectStyle style) {
        return std::make_shared<UIBlurEffect>(style);
    }
    UIBlurEffectStyle style() const { return style_; }

  private:
    UIBlurEffectStyle style_;
};

class UIVisualEffectView : public UIView {
  public:
    explicit UIVisualEffectView(std::shared_ptr<UIVisualEffect> effect = nullptr)
        : effect_(std::move(effect)) {}
    const std::shared_ptr<UIVisualEffect>& effect() const { return effect_; }
    void setEffect(std::shared_ptr<UIVisualEffect> effect);
    void draw(const CGRect& rect) override;

  protected:
    void didInit() override;

  private:
    std::shared_ptr<UIVisualEffect> effect_;
};

}  // namespace UIKit
