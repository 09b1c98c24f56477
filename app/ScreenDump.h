#pragma once
// The screen as text: the key window's view tree as its dump shows it (class, frame, text), without
// hidden views, with a number in brackets before each element that reacts to touches (an enabled
// control, a view with an enabled gesture recogniser, a table or collection cell) and that a touch at
// its centre reaches. Numbers count from 1 in the order of the lines.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace UIKit {
class UIView;
class UIWindow;
}  // namespace UIKit

namespace lvt {

class ScreenDump {
  public:
    explicit ScreenDump(const std::shared_ptr<UIKit::UIWindow>& window);

    const std::string& text() const { return text_; }
    std::size_t elementCount() const { return elements_.size(); }
    // Element `number` (from 1), or null when out of range or gone.
    std::shared_ptr<UIKit::UIView> element(long number) const;
    // The element whose text, or a text inside it, is `text`; else one that contains it. Of several, the
    // one holding the fewest texts (a row rather than the list around it), then the first.
    std::shared_ptr<UIKit::UIView> elementWithText(const std::string& text) const;

  private:
    void add(const std::shared_ptr<UIKit::UIView>& view, int depth);
    bool reactsToTouches(const std::shared_ptr<UIKit::UIView>& view) const;

    std::shared_ptr<UIKit::UIWindow> window_;
    std::string text_;
    std::vector<std::weak_ptr<UIKit::UIView>> elements_;
    std::vector<std::string> elementTexts_;  // each element's texts, one per line
};

}  // namespace lvt
