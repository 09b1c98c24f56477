#pragma once
// A search bar: an inner text field (reachable as searchTextField() or valueForKey("searchField")) that
// the bar lays out at (8, 6, width - 16, height - 12) and then draws itself (draw(bounds), which
// subclasses may override to restyle the field). The field's edits reach the bar's delegate: should
// begin, did begin and end, should change, text did change (after each applied user edit), and the
// search button (the field's return). An app may add a step to the drawing of every search bar,
// whatever its class (setDrawingStep), as a change of the class's own drawing would.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "uikit/NSAttributedString.h"
#include "uikit/UIImage.h"
#include "uikit/UITextField.h"
#include "uikit/UIView.h"

namespace UIKit {

class UISearchBar;

class UISearchBarDelegate {
  public:
    virtual ~UISearchBarDelegate() = default;
    virtual bool searchBarShouldBeginEditing(UISearchBar&) { return true; }
    virtual void searchBarTextDidBeginEditing(UISearchBar&) {}
    virtual void searchBarTextDidEndEditing(UISearchBar&) {}
    virtual bool shouldChangeText(UISearchBar&, NSRange, const std::string& /*replacement*/) { return true; }
    virtual void textDidChange(UISearchBar&, const std::string& /*searchText*/) {}
    virtual void searchBarSearchButtonClicked(UISearchBar&) {}
    virtual void searchBarCancelButtonClicked(UISearchBar&) {}
};

enum class UISearchBarStyle { defaultStyle, prominent, minimal };

class UISearchBar : public UIView {
  public:
    UISearchBar() = default;
    explicit UISearchBar(const CGRect& frame) : UIView(frame) {}
    explicit UISearchBar(const NSCoder& coder) : UIView(coder) {}

    std::shared_ptr<UISearchBarDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UISearchBarDelegate>& d) { delegate_ = d; }

    // The field's text; setting it sends nothing.
    std::string text() const;
    void setText(std::string text);
    std::optional<std::string> placeholder() const;
    void setPlaceholder(std::optional<std::string> placeholder);
    bool showsCancelButton = false;
    UISearchBarStyle searchBarStyle = UISearchBarStyle::defaultStyle;
    std::optional<UIColor> barTintColor;
    std::shared_ptr<UIImage> backgroundImage;

    std::shared_ptr<UITextField> searchTextField() const { return field_; }
    // Named inner views: "searchField" gives the text field; other keys give none.
    std::shared_ptr<UIView> valueForKey(const std::string& key) const;
    // The cancel button's action.
    void simulateCancelButtonTap();

    // Runs before the drawing of every search bar; none at first, dropped by the process reset.
    using DrawingStep = std::function<void(UISearchBar&)>;
    static void setDrawingStep(DrawingStep step);
    // The drawing step, if any.
    void draw(const CGRect& rect) override;

    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void layoutSubviews() override;

  protected:
    void didInit() override;

  private:
    class FieldDelegate;
    std::weak_ptr<UISearchBarDelegate> delegate_;
    std::shared_ptr<UITextField> field_;
    std::shared_ptr<FieldDelegate> fieldDelegate_;
};

}  // namespace UIKit
