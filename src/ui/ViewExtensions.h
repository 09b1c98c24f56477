#pragma once
// Small additions to the UI classes used across the screens: loading a view from the interface file
// named after its class, searching a view tree, adding several subviews at once, the item of a list at a
// row, the layer properties interface files set by name, a copy of an icon in one colour, and a
// placeholder label for text views.

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "uikit/IndexPath.h"
#include "uikit/UIActivityIndicatorView.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"
#include "uikit/UINib.h"
#include "uikit/UIScrollView.h"
#include "uikit/UITextView.h"
#include "uikit/UIView.h"

namespace lvt {

// The first object of the interface file named after `owner`'s class, built with `owner` as its owner.
// A missing file, or one whose first object is not a view, stops the program.
std::shared_ptr<UIKit::UIView> loadFromNib(const std::shared_ptr<UIKit::UIView>& owner);

// `view` when it is the first responder, else the first in its subviews, depth first, in order.
std::shared_ptr<UIKit::UIView> findFirstResponder(const std::shared_ptr<UIKit::UIView>& view);
// `view` when it is a scroll view, else the first scroll view found depth first.
std::shared_ptr<UIKit::UIScrollView> findSubviewOfClass(const std::shared_ptr<UIKit::UIView>& view);
void removeAllSubviews(UIKit::UIView& view);
// Adds `subviews` to `view` in order, the last on top.
void addSubviews(UIKit::UIView& view, std::initializer_list<std::shared_ptr<UIKit::UIView>> subviews);
// While `loading`, `spinner` turns in `control`'s place and `control` is hidden; otherwise the spinner
// stops and hides and `control` shows. Either may be missing.
void showSpinnerInPlace(const std::shared_ptr<UIKit::UIActivityIndicatorView>& spinner,
                        const std::shared_ptr<UIKit::UIView>& control, bool loading);
// Registers the cells of the interface file `nib` in `list` (a table or a collection) under
// `reuseIdentifier`, then makes `owner` the list's data source and delegate.
template <class List, class Owner>
void serveCells(List& list, const std::string& nib, const std::string& reuseIdentifier,
                const std::shared_ptr<Owner>& owner) {
    list.registerNib(UIKit::UINib(nib), reuseIdentifier);
    list.setDataSource(owner);
    list.setDelegate(owner);
}

// The element of `list` at the row of `indexPath`; null when the row is outside the list.
template <class List>
const typename List::value_type* itemAt(const List& list, const UIKit::IndexPath& indexPath) {
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= list.size())
        return nullptr;
    return &list[static_cast<std::size_t>(indexPath.row)];
}

UIKit::CGFloat cornerRadius(const UIKit::UIView& view);
// Clips the layer exactly when the radius is above 0.
void setCornerRadius(UIKit::UIView& view, UIKit::CGFloat radius);
UIKit::CGFloat borderWidth(const UIKit::UIView& view);
void setBorderWidth(UIKit::UIView& view, UIKit::CGFloat width);
std::optional<UIKit::UIColor> borderColor(const UIKit::UIView& view);
void setBorderColor(UIKit::UIView& view, std::optional<UIKit::UIColor> colour);

// A new image of `image`'s size in points, at scale 1, filled with `colour` through `image`'s alpha.
// An image without pixels comes back as it is.
std::shared_ptr<UIKit::UIImage> tinted(const std::shared_ptr<UIKit::UIImage>& image,
                                       const UIKit::UIColor& colour);

// The placeholder label of a text view: tag 100, shown while the text view is empty.
inline constexpr long kPlaceholderTag = 100;
std::optional<std::string> placeholder(const UIKit::UITextView& textView);
void setPlaceholder(UIKit::UITextView& textView, std::optional<std::string> text);
// Adds the label and keeps it sized to the text view and shown only while the text is empty. The
// text view's delegate stays the one the screen set.
void addPlaceholder(UIKit::UITextView& textView, const std::string& text);
void resizePlaceholder(UIKit::UITextView& textView);

}  // namespace lvt
