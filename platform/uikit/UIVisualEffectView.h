#pragma once
// Visual effects: a blur effect of a style, and the view that shows an effect. Nothing is rendered; the
// effect is a property that tests read.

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
    std::string className() const override { return "UIVisualEffectView"; }
    const std::shared_ptr<UIVisualEffect>& effect() const { return effect_; }
    void setEffect(std::shared_ptr<UIVisualEffect> effect) { effect_ = std::move(effect); }

  private:
    std::shared_ptr<UIVisualEffect> effect_;
};

}  // namespace UIKit
