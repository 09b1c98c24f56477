/*
 * Wraps one text field and passes what happens in it on to the bar's delegate. Questions and edits
 * arrive by two routes: a field delegate object for editing, character changes and return, and a
 * control action for text that has changed. Both hold the bar weakly and look up its delegate at
 * each event. Layout places the field and then draws, which runs a step shared by the bars of the
 * whole process.
 */
#include "uikit/UISearchBar.h"

#include "foundation/ProcessReset.h"

namespace UIKit {

namespace {

// The function object is allocated once and outlives a process reset, which only empties it, so
// the reference returned here stays valid.
UISearchBar::DrawingStep& drawingStep() {
    static auto* step = [] {
        auto* s = new UISearchBar::DrawingStep();
        Foundation::ProcessReset::add("UIKit.UISearchBar.drawingStep", [s] { *s = nullptr; });
        return s;
    }();
    return *step;
}

class UISearchBarTextField : public UITextField {
  public:
};

}  // namespace

// Hands the field's delegate questions to the bar's delegate.
class UISearchBar::FieldDelegate : public UITextFieldDelegate {
  public:
    explicit FieldDelegate(std::weak_ptr<UISearchBar> bar) : bar_(std::move(bar)) {}

    bool textFieldShouldBeginEditing(UITextField&) override {
        auto [bar, d] = resolve();
        // With no delegate, or with the bar gone, editing is allowed.
        return !d || d->searchBarShouldBeginEditing(*bar);
    }
    void textFieldDidBeginEditing(UITextField&) override {
        if (auto [bar, d] = resolve(); d)
            d->searchBarTextDidBeginEditing(*bar);
    }
    void textFieldDidEndEditing(UITextField&) override {
        if (auto [bar, d] = resolve(); d)
            d->searchBarTextDidEndEditing(*bar);
    }
    bool shouldChangeCharacters(UITextField&, NSRange range, const std::string& replacement) override {
        auto [bar, d] = resolve();
        return !d || d->shouldChangeText(*bar, range, replacement);
    }
    bool textFieldShouldReturn(UITextField&) override {
        if (auto [bar, d] = resolve(); d)
            d->searchBarSearchButtonClicked(*bar);
        // The answer is yes whether or not a delegate heard of the click.
        return true;
    }

  private:
    // Returns strong references, so bar and delegate both live through the call made on them. A
    // delegate is found only through a live bar, so checking `d` alone also covers `bar`.
    std::pair<std::shared_ptr<UISearchBar>, std::shared_ptr<UISearchBarDelegate>> resolve() const {
        auto bar = bar_.lock();
        return {bar, bar ? bar->delegate() : nullptr};
    }
    std::weak_ptr<UISearchBar> bar_;
};

void UISearchBar::didInit() {
    UIView::didInit();
    auto self = selfAs<UISearchBar>();
    field_ = make<UISearchBarTextField>();
    fieldDelegate_ = std::make_shared<FieldDelegate>(self);
    field_->setDelegate(fieldDelegate_);
    // The bar owns the field, which holds this action; a strong capture would be a cycle that
    // keeps both alive.
    std::weak_ptr<UISearchBar> weak = self;
    field_->addAction(
        [weak](UIControl& sender, const UIEvent*) {
            auto bar = weak.lock();
            if (!bar)
                return;
            if (auto d = bar->delegate())
                d->textDidChange(*bar, static_cast<UITextField&>(sender).text());
        },
        UIControlEventEditingChanged);
    addSubview(field_);
    setNeedsLayout();
}

// The field exists only once didInit has run; before that the text reads as empty and setText does
// nothing.
std::string UISearchBar::text() const {
    return field_ ? field_->text() : std::string();
}

void UISearchBar::setText(std::string text) {
    if (field_)
        field_->setText(std::move(text));
}

std::optional<std::string> UISearchBar::placeholder() const {
    return field_ ? field_->placeholder.get() : std::nullopt;
}

void UISearchBar::setPlaceholder(std::optional<std::string> placeholder) {
    if (field_) {
        field_->placeholder = std::move(placeholder);
        field_->setNeedsDisplay();
    }
}

std::shared_ptr<UIView> UISearchBar::valueForKey(const std::string& key) const {
    return key == "searchField" ? field_ : nullptr;
}

void UISearchBar::simulateCancelButtonTap() {
    // Keeps the bar alive until the delegate returns, even if the delegate drops the last other
    // reference to it.
    auto keep = selfAs<UISearchBar>();
    if (auto d = delegate())
        d->searchBarCancelButtonClicked(*this);
}

bool UISearchBar::becomeFirstResponder() {
    return field_ && field_->becomeFirstResponder();
}

bool UISearchBar::resignFirstResponder() {
    // Without a field there is no focus to give up, so this succeeds, while becomeFirstResponder
    // fails.
    return !field_ || field_->resignFirstResponder();
}

void UISearchBar::setDrawingStep(DrawingStep step) {
    drawingStep() = std::move(step);
}

void UISearchBar::draw(const CGRect&) {
    if (const DrawingStep& step = drawingStep())
        step(*this);
}

void UISearchBar::layoutSubviews() {
    UIView::layoutSubviews();
    CGRect b = bounds();
    // A bar of 320 by 56 gives the field 304 by 44 at (8, 6).
    if (field_)
        field_->setFrame({8, 6, b.size.width - 16, b.size.height - 12});
    // Comes after the field has its frame, so an override of draw that restyles the field sees its
    // final size.
    draw(b);
}

}  // namespace UIKit
