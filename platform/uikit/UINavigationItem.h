/*
 * Plain data holders with public members: writing to one runs no code, so nothing here reports a
 * change. Items are held by shared pointer, so one item can sit in several places and an edit
 * shows in all of them.
 */
#pragma once
// The navigation item of a controller (title, title view, bar button items) and bar button items.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uikit/UIView.h"

namespace UIKit {

class UIImage;

class UIBarButtonItem {
  public:
    UIBarButtonItem() = default;
    UIBarButtonItem(std::string title, std::function<void()> action)
        : title(std::move(title)), action(std::move(action)) {}
    explicit UIBarButtonItem(std::shared_ptr<UIView> customView) : customView(std::move(customView)) {}
    std::string title;
    std::shared_ptr<UIImage> image;
    std::shared_ptr<UIView> customView;
    std::function<void()> action;
    bool isEnabled = true;
    // Left unset, this stays distinct from any actual colour.
    std::optional<UIColor> tintColor;
};

class UINavigationItem {
  public:
    std::string title;
    std::shared_ptr<UIView> titleView;
    bool hidesBackButton = false;
    std::shared_ptr<UIBarButtonItem> backBarButtonItem;
    std::vector<std::shared_ptr<UIBarButtonItem>> leftBarButtonItems;
    std::vector<std::shared_ptr<UIBarButtonItem>> rightBarButtonItems;
    // Replaces the whole list, so {a, b} becomes {c}. Null empties it instead of storing a null
    // entry. The right-hand setter works alike.
    void setLeftBarButtonItem(std::shared_ptr<UIBarButtonItem> item) {
        leftBarButtonItems.clear();
        if (item)
            leftBarButtonItems.push_back(std::move(item));
    }
    void setRightBarButtonItem(std::shared_ptr<UIBarButtonItem> item) {
        rightBarButtonItems.clear();
        if (item)
            rightBarButtonItems.push_back(std::move(item));
    }
};

}  // namespace UIKit
