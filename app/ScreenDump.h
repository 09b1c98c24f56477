#pragma once
// The screen as text: the key window's view tree as its dump shows it (class, frame, the origin of a
// scrolled view's content, text), without
// hidden views, with a number in brackets before each element that reacts to touches (an enabled
// control, a view with an enabled gesture recogniser, a table or collection cell) and that a touch at
// its centre reaches. A button is named by its title, else its accessibility label, else its image; a
// check box, a switch and a selected control show their state, and the focused field says so.
//
// Numbers count from 1 in the order of the lines. Made after an earlier dump, an element that was in it
// keeps its number there (a cell only while it holds the same texts, as a reused cell shows another
// row), as does a view that took the place of one of its elements with the same class, frame in its
// parent and texts (a row remade by a reload, or by a list or carousel that scrolled), and new elements take
// the lowest numbers the earlier dump did not use, so that a number read from one screen never means another
// element on the next. `onScreenOnly` leaves out the views that lie wholly outside the window (or outside a
// view that clips them), unless something inside them shows.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "uikit/UIGeometry.h"

namespace UIKit {
class UIView;
class UIWindow;
}  // namespace UIKit

namespace lvt {

class ScreenDump {
  public:
    struct Options {
        bool onScreenOnly = false;
        const ScreenDump* previous = nullptr;  // the numbers to keep
    };

    explicit ScreenDump(const std::shared_ptr<UIKit::UIWindow>& window) : ScreenDump(window, Options{}) {}
    ScreenDump(const std::shared_ptr<UIKit::UIWindow>& window, const Options& options);

    const std::string& text() const { return text_; }
    std::size_t elementCount() const { return elements_.size(); }
    // Element `number`, or null when there is none or it has gone.
    std::shared_ptr<UIKit::UIView> element(long number) const;
    // Whether element `number` is still where this dump saw it: a touch at its centre reaches it, and a
    // cell still shows the texts it showed (not another row's).
    bool isStillThere(long number) const;
    // The numbers given, in the order of the lines.
    std::vector<long> numbers() const;
    // The element whose text, or a text inside it, is `text`; else one that contains it; a text field is
    // also found by its placeholder (bare or in brackets, as an empty field shows it), whatever it holds.
    // Of several, the
    // innermost (a row rather than the list around it, whatever the list holds besides), then the one
    // wholly on the screen, then the one holding the fewest texts, then the first. Only the texts on the
    // screen count, and only elements that a touch at their centre acts on (none under a drawer or a
    // presented screen, nor one whose centre lies on another element inside it).
    std::shared_ptr<UIKit::UIView> elementWithText(const std::string& text) const;
    // Whether both dumps number the same elements alike.
    bool sameElements(const ScreenDump& other) const;
    // Whether a view has come over one of the elements since this dump was made (an ad, an alert): it is
    // still shown in the window where it was on the screen, but a touch at its centre lands on a view
    // that is neither inside it nor around it.
    bool somethingCameOver() const;

  private:
    struct Element {
        long number = 0;
        std::weak_ptr<UIKit::UIView> view;
        const UIKit::UIView* identity = nullptr;  // compared only, never followed
        std::string texts;                        // its texts on the screen, one per line
        std::string allTexts;                     // all its texts, on the screen or not
        std::string placeholder;                  // a text field's, bare and in brackets, one per line
        std::string look;                         // class, frame in its parent and texts
        bool wholly = false;                      // wholly on the screen
        bool isCell = false;
        std::size_t line = 0;
    };
    struct Line {
        std::size_t depth = 0;
        std::string text;
        long element = -1;  // index into elements_
    };

    // `clip`: the part of the window the view may show in (the window within every clipping view around
    // it), in window coordinates.
    void add(const std::shared_ptr<UIKit::UIView>& view, std::size_t depth, const UIKit::CGRect& clip);
    bool reactsToTouches(const std::shared_ptr<UIKit::UIView>& view) const;
    // Whether a touch at the view's centre would act on the view itself, not on another view that reacts
    // to touches on top of it or inside it.
    bool takesItsTouch(const std::shared_ptr<UIKit::UIView>& view) const;
    void number(const ScreenDump* previous);
    static std::string describe(const UIKit::UIView& view);

    std::shared_ptr<UIKit::UIWindow> window_;
    bool onScreenOnly_ = false;
    std::string text_;
    std::vector<Line> lines_;
    std::vector<Element> elements_;
};

}  // namespace lvt
