/*
 * Reduces what a view would draw to one hash, so that two looks at it can be compared without
 * drawing it. install registers a function that takes a layer's delegate, and signature feeds that
 * view's values through Mix into a running hash. Which values go in depends on the view's type,
 * found by dynamic casts. Object addresses are among them, so a number is of use just against an
 * earlier one of the same view in the same run.
 */
#include "uikit/UIViewDrawing.h"

#include <functional>
#include <string>

#include "quartzcore/CALayerChanges.h"
#include "uikit/UIActivityIndicatorView.h"
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIPageControl.h"
#include "uikit/UIProgressView.h"
#include "uikit/UISlider.h"
#include "uikit/UISwitch.h"
#include "uikit/UITextField.h"
#include "uikit/UITextView.h"
#include "uikit/UIVisualEffectView.h"

namespace UIKit {

namespace {

class Mix {
  public:
    template <typename T>
    Mix& operator<<(const T& v) {
        // The shifted copies of the old value make order count: two colours that swap places
        // normally give a different number.
        value_ ^= std::hash<T>{}(v) + 0x9e3779b97f4a7c15ull + (value_ << 6) + (value_ >> 2);
        return *this;
    }
    Mix& operator<<(const UIColor& c) {
        // Taken by component, so separate colour objects with equal components count as the same.
        const auto g = c.cgColor();
        return *this << g.red << g.green << g.blue << g.alpha;
    }
    template <typename T>
    Mix& operator<<(const std::optional<T>& v) {
        // The flag goes in before the value, so an empty optional and one holding 0 feed different
        // sequences.
        if (v)
            return *this << true << *v;
        return *this << false;
    }
    Mix& operator<<(const UIFont& f) { return *this << f.fontName() << f.pointSize(); }
    std::size_t value() const { return value_; }

  private:
    std::size_t value_ = 0;
};

}  // namespace

std::size_t UIViewDrawing::signature(const UIView& view) {
    Mix m;
    // For a view of no kind tested below, these two are the whole signature.
    m << view.displayRequests() << static_cast<int>(view.contentMode());
    if (auto label = dynamic_cast<const UILabel*>(&view)) {
        m << label->text() << label->font() << label->textColor() << static_cast<int>(label->textAlignment())
          << label->numberOfLines() << static_cast<int>(label->lineBreakMode) << label->isHighlighted
          << label->highlightedTextColor << label->isEnabled;
    } else if (auto image = dynamic_cast<const UIImageView*>(&view)) {
        // Images go in by address, not by pixels: a change inside the same image object leaves the
        // number as it was.
        m << static_cast<const void*>(image->image().get()) << image->isHighlighted
          << static_cast<const void*>(image->highlightedImage.get()) << image->tintColor();
    } else if (auto spinner = dynamic_cast<const UIActivityIndicatorView*>(&view)) {
        m << static_cast<int>(spinner->style()) << spinner->color;
    } else if (auto effect = dynamic_cast<const UIVisualEffectView*>(&view)) {
        m << static_cast<const void*>(effect->effect().get());
    } else if (auto text = dynamic_cast<const UITextView*>(&view)) {
        m << text->text() << text->font << text->textColor;
    }
    // Separate from the chain above, so that a control without a branch of its own still
    // contributes its state.
    if (auto control = dynamic_cast<const UIControl*>(&view)) {
        m << control->state();
        if (auto button = dynamic_cast<const UIButton*>(&view))
            m << static_cast<const void*>(button->backgroundImage(button->state()).get());
        else if (auto slider = dynamic_cast<const UISlider*>(&view))
            m << slider->value() << slider->minimumValue() << slider->maximumValue()
              << slider->minimumTrackTintColor << slider->maximumTrackTintColor << slider->thumbTintColor
              << static_cast<const void*>(slider->currentThumbImage().get()) << slider->tintColor();
        else if (auto toggle = dynamic_cast<const UISwitch*>(&view))
            m << toggle->isOn() << toggle->onTintColor << toggle->thumbTintColor;
        else if (auto pages = dynamic_cast<const UIPageControl*>(&view))
            m << pages->numberOfPages() << pages->currentPage() << pages->pageIndicatorTintColor
              << pages->currentPageIndicatorTintColor << pages->hidesForSinglePage;
        else if (auto field = dynamic_cast<const UITextField*>(&view))
            m << field->text() << field->placeholder << field->isFirstResponder() << field->isSecureTextEntry
              << field->font << field->textColor;
    } else if (auto progress = dynamic_cast<const UIProgressView*>(&view)) {
        m << progress->progress() << progress->progressTintColor << progress->trackTintColor
          << progress->tintColor();
    }
    return m.value();
}

void UIViewDrawing::install() {
    // The initialiser of the static runs once, so repeated calls register nothing again.
    static const bool installed = [] {
        QuartzCore::CALayerChanges::setDelegateSignature([](const QuartzCore::CALayerDelegate& delegate) {
            auto view = dynamic_cast<const UIView*>(&delegate);
            // A delegate that is not a view gives the constant 0 and so shows no change here.
            return view ? signature(*view) : std::size_t{0};
        });
        return true;
    }();
    (void)installed;
}

}  // namespace UIKit
