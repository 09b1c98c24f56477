#pragma once
// Fonts by PostScript name and point size. Only registered names exist: the system fonts and
// "SFProDisplay-Regular"/"-Bold" are there from the start; the app's own fonts ("Montserrat-Regular",
// "SourceSansPro-Regular", ...) after registerFont (which the font-file registration calls). An unknown
// name gives no font. Tests reset the registry to its initial contents.

#include <optional>
#include <string>
#include <vector>

#include "uikit/UIGeometry.h"

namespace UIKit {

class UIFont {
  public:
    // The names the system font goes by.
    static inline const std::string systemFontName = ".SFUI-Regular";
    static inline const std::string boldSystemFontName = ".SFUI-Bold";

    // None when `name` is not registered.
    static std::optional<UIFont> named(const std::string& name, CGFloat size);
    static UIFont systemFont(CGFloat size) { return UIFont(systemFontName, size); }
    static UIFont boldSystemFont(CGFloat size) { return UIFont(boldSystemFontName, size); }

    // Adds a name to the registry. False when it was already there.
    static bool registerFont(const std::string& name);
    static bool isRegistered(const std::string& name);
    static std::vector<std::string> registeredNames();

    UIFont withSize(CGFloat size) const { return UIFont(name_, size); }
    const std::string& fontName() const { return name_; }
    CGFloat pointSize() const { return size_; }
    // The height of one line of this font in the text engine (NSTextLayout.h).
    CGFloat lineHeight() const;

    friend bool operator==(const UIFont&, const UIFont&) = default;

  private:
    UIFont(std::string name, CGFloat size) : name_(std::move(name)), size_(size) {}
    std::string name_;
    CGFloat size_;
};

}  // namespace UIKit
