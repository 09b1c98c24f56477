#pragma once
// Font files: a data provider over bytes, and a font read from it. Only the PostScript name is read
// (the 'name' table's name 6, Windows Unicode or Macintosh Roman records); data that is not a TrueType or
// OpenType font, or has no such name, gives no font.

#include <memory>
#include <optional>
#include <string>

namespace CoreGraphics {

class CGDataProvider {
  public:
    explicit CGDataProvider(std::string bytes) : bytes_(std::move(bytes)) {}
    const std::string& data() const { return bytes_; }

  private:
    std::string bytes_;
};

class CGFont {
  public:
    static std::shared_ptr<CGFont> create(const CGDataProvider& provider);
    // A font that is only a name (tests).
    static std::shared_ptr<CGFont> named(std::string postScriptName);
    const std::string& postScriptName() const { return name_; }

    explicit CGFont(std::string name) : name_(std::move(name)) {}

  private:
    std::string name_;
};

// The PostScript name in sfnt font bytes, if any.
std::optional<std::string> readPostScriptName(const std::string& bytes);

}  // namespace CoreGraphics
