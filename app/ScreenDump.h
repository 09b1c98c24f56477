#pragma once
// The screen as text: the key window's view tree as its dump shows it (class, frame, the origin of a
// scrolled view's content, text), without
// hidden views, with a number in brackets before each element that reacts to touches (a control, a
// view with an enabled gesture recogniser, a table or collection cell) and that a touch at its centre
// reaches; a disabled control is an element too (a touch on it does nothing), marked disabled. A button is
// named by its title, else its accessibility label, else its image; a check box, a switch and a selected
// control show their state, and the focused field says so.
//
// Numbers count from 1 in the order of the lines. Made after an earlier dump, an element keeps the
// number it had there for as long as it stays in the window, whatever a picture or a value shows in it
// (a cover arriving, a progress moving):
// - the same view keeps its number, a cell only while it shows the same row (a cell reused for
//   another row is another element), and a view inside a cell only while that cell shows the same row
//   (a button of a cell reused for another row is another element);
// - a row is found again by its words in the same list (moved by a row added or taken away above it,
//   remade by a reload), the one nearest its old place first;
// - in its old place (same class, place in its parent and path of parents), a view remade with the
//   same words is the same element, as is the same cell with more than half of its words kept (a
//   download's progress told in words);
// - what lies in a row is the same element only while it lies in that same row, found again as above
//   (a row's button in the cell that shows that row now, in its place there);
// - an element covered for a while (by a sheet, an alert) or moved off the screen holds its number
//   while its view stays in the window, and takes it back when it shows again.
// New elements take the lowest numbers neither held nor given by the earlier dump, so that a number
// read from one screen never means another element on the next. The words of an element are the texts
// a person reads in it (titles, labels, accessibility labels), not the names of its pictures nor the
// values of its sliders, progress bars, switches and page dots; a web page's words are those of its links,
// each reached by a touch on it (listed on the page's line: links "Liên hệ", "Trang chủ"), and the page's
// text is printed whole below the web view's line. `onScreenOnly` leaves out the views
// that lie wholly outside the window (or outside a view that clips them), unless something inside them
// shows.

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

    // An element that reads a text, and the text of it that does.
    struct Reading {
        long number = 0;
        std::shared_ptr<UIKit::UIView> view;
        std::string text;
        // Where a touch reaches the words read, when not at the element's centre (a page's link).
        std::optional<UIKit::CGPoint> point;
    };
    // What reads a text on the screen: the element whose whole text it is, else every element that
    // holds it as a part.
    struct Search {
        bool whole = false;
        std::vector<Reading> elements;
    };
    // Why an element of an earlier dump is not on this one.
    enum class Absence { none, covered, offScreen, gone };

    explicit ScreenDump(const std::shared_ptr<UIKit::UIWindow>& window) : ScreenDump(window, Options{}) {}
    ScreenDump(const std::shared_ptr<UIKit::UIWindow>& window, const Options& options);

    const std::string& text() const { return text_; }
    std::size_t elementCount() const { return elements_.size(); }
    // Element `number`, or null when there is none or it has gone.
    std::shared_ptr<UIKit::UIView> element(long number) const;
    // The first words of element `number` (of this dump, or held by it), else the first text it shows,
    // or "".
    std::string textOf(long number) const;
    // Why `number`, not among this dump's elements, is not: its view is in the window but covered, or
    // off the screen, or it has gone; none when it is an element here.
    Absence absence(long number) const;
    // The numbers given, in the order of the lines.
    std::vector<long> numbers() const;
    // What reads `text` (white space and line breaks folded, in the text and in the screen's texts): the
    // elements with a text that reads it whole (a text field also by its placeholder, bare or in
    // brackets as an empty field shows it, whatever it holds), else those with a text that holds it.
    // Of elements that hold one another (a list and its row), only the innermost counts. Only the texts
    // on the screen count, and only elements that a touch at their centre acts on (none under a drawer
    // or a presented screen, nor one whose centre lies on another element inside it).
    Search search(const std::string& text) const;
    // The element to touch of those found: of those that read the text whole, the first wholly on the
    // screen, then the one holding the fewest texts, then the first; else the only one that holds it;
    // else none.
    std::optional<Reading> pick(const Search& found) const;
    // The view of the element to touch for `text` (see pick), or null.
    std::shared_ptr<UIKit::UIView> elementWithText(const std::string& text) const;
    // Where a touch on the view lands: its centre, or the middle of what shows of it where its centre is
    // clipped away (a row partly scrolled off, or past the window's edge).
    static UIKit::CGPoint touchPoint(const UIKit::UIView& view);
    // Whether both dumps number the same elements alike.
    bool sameElements(const ScreenDump& other) const;
    // Whether a view has come over the screen since this dump was made: over one of the elements (an ad,
    // an alert: the element is still shown in the window where it was on the screen, but a touch at its
    // centre lands on a view that is neither inside it nor around it), or above everything the window
    // shows (a notice, a message toast: read over the screen, though it lets every touch through).
    bool somethingCameOver() const;
    // Whether a view that lay over the screen when this dump was made has gone since: one that lay over
    // elements (an ad ended, an alert closed), so that a touch reaches one of them again, or one that
    // was shown above everything (a notice or a message toast closed by its timer). The screen it left is
    // another.
    bool somethingWentAway() const;

  private:
    struct Element {
        long number = 0;
        std::weak_ptr<UIKit::UIView> view;
        const UIKit::UIView* identity = nullptr;  // compared only, never followed
        std::vector<std::string> texts;           // its texts on the screen, each whole
        std::string words;                        // its words, on the screen or not, one per line
        std::vector<std::string> placeholder;     // a text field's, bare and in brackets
        // Texts that a touch reaches at their own place in the window, not at the element's centre (a
        // page's links, which are among its texts).
        std::map<std::string, UIKit::CGPoint> places;
        std::string kind;     // its class
        std::string path;     // its parents up to the window
        UIKit::CGRect place;  // its frame in its parent
        bool wholly = false;  // wholly on the screen
        bool isCell = false;
        std::size_t line = 0;
        // The row it lies in (the innermost cell around it), if any: that cell (compared only, never
        // followed), its words, its element in the same dump (an index into elements_, or -1) and, once
        // numbered, that element's number; and how many cells lie around it.
        const UIKit::UIView* row = nullptr;
        std::string rowWords;
        long rowElement = -1;
        long rowNumber = 0;
        std::size_t rowDepth = 0;
    };
    struct Line {
        std::size_t depth = 0;
        std::string text;
        long element = -1;  // index into elements_
    };

    // `clip`: the part of the window the view may show in (the window within every clipping view around
    // it), in window coordinates; `path`: its parents, as Element::path.
    void add(const std::shared_ptr<UIKit::UIView>& view, std::size_t depth, const UIKit::CGRect& clip,
             const std::string& path);
    // `clip` as for add(); a view that would react but lies under another where it shows is noted in
    // covered_.
    bool reactsToTouches(const std::shared_ptr<UIKit::UIView>& view, const UIKit::CGRect& clip);
    // Whether a touch at the view's centre would act on the view itself, not on another view that reacts
    // to touches on top of it or inside it.
    bool takesItsTouch(const std::shared_ptr<UIKit::UIView>& view) const;
    // The same for a touch at `point` in the window.
    bool takesTouchAt(const std::shared_ptr<UIKit::UIView>& view, UIKit::CGPoint point) const;
    void number(const ScreenDump* previous);
    // The elements of the earlier dump (and those it held) that this one holds: in the window, not
    // among its elements, a cell still showing its row.
    void hold(const std::vector<const Element*>& unmatched);
    const Element* find(long number) const;
    static std::string describe(const UIKit::UIView& view);

    std::shared_ptr<UIKit::UIWindow> window_;
    bool onScreenOnly_ = false;
    std::string text_;
    std::vector<Line> lines_;
    std::vector<Element> elements_;
    std::vector<Element> held_;
    // Views that would react to touches but lay under another (the view a touch at their centre landed on).
    struct Covered {
        std::weak_ptr<UIKit::UIView> view;
        std::weak_ptr<UIKit::UIView> cover;
    };
    std::vector<Covered> covered_;
    // The views shown above everything the window shows (toasts, notices).
    std::vector<std::weak_ptr<UIKit::UIView>> above_;
};

}  // namespace lvt
