#include "ScreenDump.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "ui/CheckboxButton.h"
#include "uikit/UIAccessibility.h"
#include "uikit/UIActivityIndicatorView.h"
#include "uikit/UIButton.h"
#include "uikit/UICollectionViewCell.h"
#include "uikit/UIControl.h"
#include "uikit/UIGestureRecognizer.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UIPageControl.h"
#include "uikit/UIProgressView.h"
#include "uikit/UISlider.h"
#include "uikit/UISwitch.h"
#include "uikit/UITableViewCell.h"
#include "uikit/UITextField.h"
#include "uikit/UITouchInjection.h"
#include "uikit/UIWebView.h"
#include "uikit/UIWindow.h"
#include "uikit/WebPageView.h"

namespace lvt {

using UIKit::CGPoint;
using UIKit::CGRect;

namespace {

bool shown(const UIKit::UIView& view) {
    return !view.isHidden() && view.alpha() >= 0.01;
}

// Whether the view and every view around it show.
bool shownAll(const UIKit::UIView& view) {
    for (const auto* v = &view; v; v = v->superview().get())
        if (!shown(*v))
            return false;
    return true;
}

CGRect inWindow(const UIKit::UIView& view) {
    return view.convertRectTo(view.bounds(), nullptr);
}

// A button's own image view and title label: its line names it already.
bool isButtonPart(const UIKit::UIView& view) {
    auto button = dynamic_cast<const UIKit::UIButton*>(view.superview().get());
    return button && (button->imageView().get() == &view || button->titleLabel().get() == &view);
}

bool isCell(const UIKit::UIView& view) {
    return dynamic_cast<const UIKit::UITableViewCell*>(&view) ||
           dynamic_cast<const UIKit::UICollectionViewCell*>(&view);
}

// The cells around the view, the innermost first: the row it lies in, and the row that row lies in (a
// list inside a row of another).
std::vector<const UIKit::UIView*> rowsAround(const UIKit::UIView& view) {
    std::vector<const UIKit::UIView*> rows;
    for (auto parent = view.superview(); parent; parent = parent->superview())
        if (isCell(*parent))
            rows.push_back(parent.get());
    return rows;
}

// What the view is called on the screen, as a person would name it: its own text (a button's title),
// else its label, else the picture it shows. `word` tells a text a person reads from the name of a
// picture or a value shown (a slider's, a progress bar's, a switch's, page dots', a spinner's).
struct Name {
    std::string text;
    bool word = true;
};

std::optional<Name> nameOf(const UIKit::UIView& view) {
    const auto button = dynamic_cast<const UIKit::UIButton*>(&view);
    const bool pictureOnly =
        button ? !button->currentTitle() : dynamic_cast<const UIKit::UIImageView*>(&view) != nullptr;
    auto content = view.dumpText();
    if (!accessibilityLabel(view).empty() && (pictureOnly || !content))
        return Name{accessibilityLabel(view)};
    if (button && pictureOnly) {
        if (auto image = button->currentImage(); image && !image->name().empty())
            return Name{"image " + image->name(), false};
        return std::nullopt;
    }
    if (!content)
        return std::nullopt;
    const bool value = pictureOnly || dynamic_cast<const UIKit::UISlider*>(&view) ||
                       dynamic_cast<const UIKit::UIProgressView*>(&view) ||
                       dynamic_cast<const UIKit::UISwitch*>(&view) ||
                       dynamic_cast<const UIKit::UIPageControl*>(&view) ||
                       dynamic_cast<const UIKit::UIActivityIndicatorView*>(&view);
    return Name{*content, !value};
}

// The names of the view and of what it holds, that show within `clip` (null: wherever they are), in the
// order of the lines; `words`: only the texts a person reads.
void collectTexts(const UIKit::UIView& view, const CGRect* clip, bool words, std::vector<std::string>& out) {
    if (!shown(view))
        return;
    const auto rect = inWindow(view);
    if (!clip || rect.intersects(*clip)) {
        if (auto name = nameOf(view); name && (name->word || !words))
            out.push_back(name->text);
    }
    std::optional<CGRect> inner;
    if (clip)
        inner = view.clipsToBounds() ? rect.intersection(*clip) : *clip;
    for (const auto& sub : view.subviews())
        if (!isButtonPart(*sub))
            collectTexts(*sub, inner ? &*inner : nullptr, words, out);
}

// The words of the view and of what it holds, on the screen or not, one per line.
std::string wordsOf(const UIKit::UIView& view) {
    std::vector<std::string> texts;
    collectTexts(view, nullptr, true, texts);
    std::string words;
    for (const auto& text : texts)
        words += text + "\n";
    return words;
}

// How a view is named in the path of the views inside it: its class, and a cell by its first words (a
// row moves as rows come and go above it), any other view by its frame.
std::string pathStep(const UIKit::UIView& view) {
    if (isCell(view)) {
        const auto words = wordsOf(view);
        return view.className() + "{" + words.substr(0, words.find('\n')) + "}";
    }
    return view.className() + CoreGraphics::toString(view.frame());
}

// Whether more than half of the lines of `before` are still among those of `after`.
bool mostKept(const std::string& before, const std::string& after) {
    std::multiset<std::string> left;
    std::size_t lines = 0;
    for (std::size_t at = 0, end; (end = after.find('\n', at)) != std::string::npos; at = end + 1)
        left.insert(after.substr(at, end - at));
    std::size_t kept = 0;
    for (std::size_t at = 0, end; (end = before.find('\n', at)) != std::string::npos; at = end + 1, ++lines) {
        if (auto it = left.find(before.substr(at, end - at)); it != left.end()) {
            left.erase(it);
            ++kept;
        }
    }
    return lines > 0 && 2 * kept > lines;
}

// White space and line breaks folded: each run of them one space, none at the ends.
std::string folded(const std::string& text) {
    std::string out;
    bool space = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            space = !out.empty();
            continue;
        }
        if (space)
            out += ' ';
        space = false;
        out += c;
    }
    return out;
}

// The part of the window `view` may show in: the window within every clipping view around it.
CGRect clipAround(const UIKit::UIView& view, const CGRect& windowBounds) {
    auto clip = windowBounds;
    for (auto parent = view.superview(); parent && parent->superview(); parent = parent->superview())
        if (parent->clipsToBounds())
            clip = clip.intersection(inWindow(*parent));
    return clip;
}

// Whether a touch can act on the view: a control (a disabled one takes the touch and does nothing with
// it), a view with an enabled gesture recogniser, a table or collection cell, taking hits.
bool reacts(const UIKit::UIView& view) {
    if (!view.acceptsHits())
        return false;
    if (isCell(view) || dynamic_cast<const UIKit::UIControl*>(&view))
        return true;
    const auto& recognizers = view.gestureRecognizers();
    return std::any_of(recognizers.begin(), recognizers.end(), [](const auto& r) { return r->isEnabled(); });
}

// The views shown above everything the window shows (a notice, a message toast).
std::vector<std::shared_ptr<UIKit::UIView>> shownAbove(const UIKit::UIWindow& window) {
    auto views = window.viewsAboveEverything();
    std::erase_if(views, [](const auto& view) { return !shownAll(*view); });
    return views;
}

// The links of a web page whose words show within `clip`, and where each is touched, in the window.
std::vector<UIKit::WebPageView::Link> linksShown(const UIKit::UIView& view, const CGRect& clip) {
    std::vector<UIKit::WebPageView::Link> shownLinks;
    if (auto page = dynamic_cast<const UIKit::WebPageView*>(&view)) {
        for (auto link : page->links()) {
            link.point = view.convertPointTo(link.point, nullptr);
            if (clip.contains(link.point))
                shownLinks.push_back(std::move(link));
        }
    }
    return shownLinks;
}

}  // namespace

ScreenDump::ScreenDump(const std::shared_ptr<UIKit::UIWindow>& window, const Options& options)
    : window_(window), onScreenOnly_(options.onScreenOnly) {
    if (!window_)
        return;
    add(window_, 0, window_->bounds(), "");
    for (const auto& view : shownAbove(*window_))
        above_.push_back(view);
    number(options.previous);
    for (const auto& line : lines_) {
        text_.append(line.depth * 2, ' ');
        if (line.element >= 0)
            text_ += "[" + std::to_string(elements_[static_cast<std::size_t>(line.element)].number) + "] ";
        text_ += line.text + "\n";
    }
}

UIKit::CGPoint ScreenDump::touchPoint(const UIKit::UIView& view) {
    const auto rect = inWindow(view);
    const CGPoint centre{rect.midX(), rect.midY()};
    const auto window = view.window();
    if (!window)
        return centre;
    const auto clip = clipAround(view, window->bounds());
    if (clip.contains(centre))
        return centre;
    // A row partly scrolled off (or past the window's edge) is touched in the middle of what shows of it.
    const auto shown = rect.intersection(clip);
    return shown.width() > 0 && shown.height() > 0 ? CGPoint{shown.midX(), shown.midY()} : centre;
}

bool ScreenDump::reactsToTouches(const std::shared_ptr<UIKit::UIView>& view, const CGRect& clip) {
    if (!reacts(*view))
        return false;
    // Reachable: a touch in the middle of what shows of it lands on it or inside it, not on something over
    // it.
    const auto centre = touchPoint(*view);
    auto hit = window_->hitTest(centre, nullptr);
    if (hit && (hit == view || hit->isDescendant(view.get())))
        return true;
    // Covered where it shows on the screen: by what, so that its going is seen.
    if (hit && !view->isDescendant(hit.get()) && clip.contains(centre))
        covered_.push_back({view, hit});
    return false;
}

std::string ScreenDump::describe(const UIKit::UIView& view) {
    std::string text = view.className() + " " + CoreGraphics::toString(view.frame());
    // A scroll view's content moved: where it is (what its frames inside are counted from).
    // (To a hundredth of a point: a glide's last steps leave no trace.)
    const auto hundredths = [](UIKit::CGFloat v) { return std::round(v * 100) / 100 + 0.0; };
    if (const UIKit::CGPoint origin{hundredths(view.bounds().origin.x), hundredths(view.bounds().origin.y)};
        origin != UIKit::CGPoint{})
        text += " origin " + CoreGraphics::toString(origin);
    if (view.tag() != 0)
        text += " tag=" + std::to_string(view.tag());
    if (auto name = nameOf(view))
        text += " \"" + name->text + "\"";
    const auto control = dynamic_cast<const UIKit::UIControl*>(&view);
    if (auto box = dynamic_cast<const CheckboxButton*>(&view))
        text += box->on() ? " [x]" : " [ ]";
    else if (control && control->isSelected() && !dynamic_cast<const UIKit::UISwitch*>(&view))
        text += " selected";
    // Drawn dimmed, and a touch on it does nothing.
    if (control && !control->isEnabled())
        text += " disabled";
    if (view.isFirstResponder())
        text += " focused";
    return text;
}

void ScreenDump::add(const std::shared_ptr<UIKit::UIView>& view, std::size_t depth, const CGRect& clip,
                     const std::string& path) {
    if (!shown(*view) || isButtonPart(*view))
        return;
    const auto rect = inWindow(*view);
    const bool onScreen = depth == 0 || rect.intersects(clip);
    const auto at = lines_.size();
    lines_.push_back({depth, describe(*view)});
    const auto links = linksShown(*view, clip);
    for (std::size_t i = 0; i < links.size(); ++i)
        lines_[at].text += (i == 0 ? " links \"" : ", \"") + links[i].words + "\"";
    if (auto web = std::dynamic_pointer_cast<UIKit::UIWebView>(view))
        for (const auto& line : web->dumpTextLines())
            lines_.push_back({depth + 1, "| " + line});
    const auto textLines = lines_.size() - at - 1;
    if (depth > 0 && reactsToTouches(view, clip)) {
        Element element;
        element.view = view;
        element.identity = view.get();
        collectTexts(*view, &clip, false, element.texts);
        for (const auto& link : links) {
            element.texts.push_back(link.words);
            element.places.emplace(link.words, link.point);
        }
        // All its words, on the screen or not: a row partly scrolled off is still the same row.
        element.words = wordsOf(*view);
        element.wholly = clip.contains(rect);
        element.isCell = isCell(*view);
        element.kind = view->className();
        element.path = path;
        element.place = view->frame();
        if (auto field = std::dynamic_pointer_cast<UIKit::UITextField>(view); field && field->placeholder)
            element.placeholder = {*field->placeholder, "(" + *field->placeholder + ")"};
        if (const auto rows = rowsAround(*view); !rows.empty()) {
            element.row = rows.front();
            element.rowWords = wordsOf(*rows.front());
            element.rowDepth = rows.size();
            for (std::size_t i = elements_.size(); i-- > 0 && element.rowElement < 0;)
                if (elements_[i].identity == element.row)
                    element.rowElement = static_cast<long>(i);
        }
        element.line = at;
        lines_[at].element = static_cast<long>(elements_.size());
        elements_.push_back(std::move(element));
    }
    const auto inner = view->clipsToBounds() ? rect.intersection(clip) : clip;
    const auto innerPath = path + "/" + pathStep(*view);
    for (const auto& sub : view->subviews())
        add(sub, depth + 1, inner, innerPath);
    // Off the screen with nothing inside it on the screen: left out.
    if (onScreenOnly_ && !onScreen && lines_.size() == at + 1 + textLines) {
        if (lines_[at].element >= 0)
            elements_.pop_back();
        lines_.resize(at);
    }
}

void ScreenDump::number(const ScreenDump* previous) {
    std::vector<const Element*> before;
    std::set<long> taken;  // the numbers the earlier dump gave or held: not given again at once
    if (previous) {
        for (const auto* list : {&previous->elements_, &previous->held_})
            for (const auto& element : *list) {
                before.push_back(&element);
                taken.insert(element.number);
            }
    }
    std::vector<bool> used(before.size());
    const auto claim = [&](Element& element, std::size_t i) {
        element.number = before[i]->number;
        used[i] = true;
    };
    // An element inside a row is the same only while its row shows the same row: the row's number, else
    // (a row that takes no touches) its words.
    const auto sameRow = [&](const Element& now, const Element& was) {
        if (!now.row || !was.row)
            return !now.row && !was.row;
        if (now.rowElement >= 0 && was.rowNumber != 0)
            return elements_[static_cast<std::size_t>(now.rowElement)].number == was.rowNumber;
        return now.rowWords == was.rowWords;
    };
    // Rows are numbered before what lies in them.
    std::size_t depth = 0;
    const auto unmatched = [&](const auto& accept) {
        for (auto& element : elements_) {
            if (element.number != 0 || element.rowDepth != depth)
                continue;
            std::optional<std::size_t> best;
            for (std::size_t i = 0; i < before.size(); ++i)
                if (!used[i] && sameRow(element, *before[i]) &&
                    accept(element, *before[i], best ? before[*best] : nullptr))
                    best = i;
            if (best)
                claim(element, *best);
        }
    };
    const auto sameView = [](const Element& now, const Element& was) {
        return was.identity == now.identity && !was.view.expired();
    };
    const auto distance = [](const Element& a, const Element& b) {
        return std::abs(a.place.origin.x - b.place.origin.x) + std::abs(a.place.origin.y - b.place.origin.y);
    };
    std::size_t deepest = 0;
    for (const auto& element : elements_)
        deepest = std::max(deepest, element.rowDepth);
    for (depth = 0; depth <= deepest; ++depth) {
        // The same view; a cell only while it shows the same row.
        unmatched([&](const Element& now, const Element& was, const Element* found) {
            return !found && sameView(now, was) && (!now.isCell || was.words == now.words);
        });
        // A row of the same list with the same words, moved or remade: the nearest to where it was.
        unmatched([&](const Element& now, const Element& was, const Element* found) {
            return now.isCell && was.isCell && !now.words.empty() && was.words == now.words &&
                   was.kind == now.kind && was.path == now.path &&
                   (!found || distance(was, now) < distance(*found, now));
        });
        // In its place: a view remade with the same words, or the same cell with most of its words kept.
        unmatched([&](const Element& now, const Element& was, const Element* found) {
            return !found && was.kind == now.kind && was.path == now.path && was.place == now.place &&
                   (was.words == now.words || (sameView(now, was) && mostKept(was.words, now.words)));
        });
    }

    std::vector<const Element*> left;
    for (std::size_t i = 0; i < before.size(); ++i)
        if (!used[i])
            left.push_back(before[i]);
    hold(left);

    for (const auto& element : held_)
        taken.insert(element.number);
    long next = 1;
    for (auto& element : elements_) {
        if (element.number != 0)
            continue;
        while (taken.count(next))
            ++next;
        element.number = next;
        taken.insert(next);
    }
    for (auto& element : elements_)
        if (element.rowElement >= 0)
            element.rowNumber = elements_[static_cast<std::size_t>(element.rowElement)].number;
}

void ScreenDump::hold(const std::vector<const Element*>& unmatched) {
    for (const auto* was : unmatched) {
        auto view = was->view.lock();
        if (!view || view->window() != window_)
            continue;
        const bool numbered = std::any_of(elements_.begin(), elements_.end(),
                                          [&](const Element& e) { return e.identity == view.get(); });
        if (numbered || (was->isCell && wordsOf(*view) != was->words))
            continue;
        // Inside a row: only while that row shows the same row.
        if (const auto rows = rowsAround(*view);
            was->row && (rows.empty() || rows.front() != was->row || wordsOf(*rows.front()) != was->rowWords))
            continue;
        held_.push_back(*was);
        held_.back().rowElement = -1;  // an index into the earlier dump's elements
    }
}

const ScreenDump::Element* ScreenDump::find(long number) const {
    for (const auto& element : elements_)
        if (element.number == number)
            return &element;
    return nullptr;
}

std::shared_ptr<UIKit::UIView> ScreenDump::element(long number) const {
    const auto* found = find(number);
    return found ? found->view.lock() : nullptr;
}

std::string ScreenDump::textOf(long number) const {
    const auto* found = find(number);
    if (!found) {
        for (const auto& element : held_)
            if (element.number == number)
                found = &element;
    }
    if (!found)
        return {};
    if (!found->words.empty())
        return found->words.substr(0, found->words.find('\n'));
    return found->texts.empty() ? std::string() : found->texts.front();
}

ScreenDump::Absence ScreenDump::absence(long number) const {
    if (find(number))
        return Absence::none;
    for (const auto& element : held_) {
        if (element.number != number)
            continue;
        auto view = element.view.lock();
        if (!view || !window_)
            return Absence::gone;
        const auto centre = UIKit::TouchInjector::centerInWindow(view);
        return shownAll(*view) && clipAround(*view, window_->bounds()).contains(centre) ? Absence::covered
                                                                                        : Absence::offScreen;
    }
    return Absence::gone;
}

bool ScreenDump::takesItsTouch(const std::shared_ptr<UIKit::UIView>& view) const {
    return view && takesTouchAt(view, touchPoint(*view));
}

bool ScreenDump::takesTouchAt(const std::shared_ptr<UIKit::UIView>& view, UIKit::CGPoint point) const {
    if (!view || !window_ || view->window() != window_)
        return false;
    auto hit = window_->hitTest(point, nullptr);
    for (; hit && hit != view; hit = hit->superview())
        if (reacts(*hit))
            return false;
    return hit == view;
}

bool ScreenDump::somethingCameOver() const {
    if (!window_)
        return false;
    for (const auto& view : shownAbove(*window_))
        if (std::none_of(above_.begin(), above_.end(), [&](const auto& was) { return was.lock() == view; }))
            return true;
    for (const auto& element : elements_) {
        auto view = element.view.lock();
        if (!view || view->window() != window_ || !reacts(*view))
            continue;
        const auto centre = UIKit::TouchInjector::centerInWindow(view);
        if (!clipAround(*view, window_->bounds()).contains(centre))
            continue;  // moved off the screen
        if (!shownAll(*view))
            continue;
        auto hit = window_->hitTest(centre, nullptr);
        if (hit && hit != view && !hit->isDescendant(view.get()) && !view->isDescendant(hit.get()))
            return true;
    }
    return false;
}

bool ScreenDump::somethingWentAway() const {
    if (!window_)
        return false;
    const auto above = shownAbove(*window_);
    for (const auto& was : above_)
        if (std::find(above.begin(), above.end(), was.lock()) == above.end())
            return true;
    for (const auto& [weakView, weakCover] : covered_) {
        auto view = weakView.lock();
        auto cover = weakCover.lock();
        if (cover && cover->window() == window_ && shownAll(*cover))
            continue;  // still there
        if (!view || view->window() != window_ || !shownAll(*view))
            continue;
        const auto centre = UIKit::TouchInjector::centerInWindow(view);
        auto hit = window_->hitTest(centre, nullptr);
        if (clipAround(*view, window_->bounds()).contains(centre) && hit &&
            (hit == view || hit->isDescendant(view.get())))
            return true;
    }
    return false;
}

std::vector<long> ScreenDump::numbers() const {
    std::vector<long> all;
    for (const auto& element : elements_)
        all.push_back(element.number);
    return all;
}

bool ScreenDump::sameElements(const ScreenDump& other) const {
    if (elements_.size() != other.elements_.size())
        return false;
    for (std::size_t i = 0; i < elements_.size(); ++i)
        if (elements_[i].identity != other.elements_[i].identity ||
            elements_[i].number != other.elements_[i].number ||
            elements_[i].texts != other.elements_[i].texts)
            return false;
    return true;
}

ScreenDump::Search ScreenDump::search(const std::string& text) const {
    const auto wanted = folded(text);
    if (wanted.empty())
        return {};
    // An element holds the texts of all it contains (a drawer that closes on a tap holds the whole menu,
    // a list holds its rows), so of the elements that match, one that holds another that matches is
    // never the one meant: a row rather than the list around it, even when the list shows nothing more
    // than its one row. Only an element that a touch at its centre would act on counts: not a screen
    // slid aside by the drawer, whose centre lies on the cover that closes the drawer.
    const auto matching = [&](bool whole) {
        std::vector<Reading> found;
        for (const auto& element : elements_) {
            const auto reads = [&](const std::vector<std::string>& texts) -> std::optional<std::string> {
                for (const auto& candidate : texts) {
                    const auto f = folded(candidate);
                    if (whole ? f == wanted : f.find(wanted) != std::string::npos)
                        return candidate;
                }
                return std::nullopt;
            };
            auto read = reads(element.texts);
            if (!read)
                read = reads(element.placeholder);
            if (!read)
                continue;
            const auto place = element.places.find(*read);
            const auto point = place == element.places.end() ? std::nullopt : std::optional(place->second);
            if (auto view = element.view.lock(); point ? takesTouchAt(view, *point) : takesItsTouch(view))
                found.push_back({element.number, std::move(view), *read, point});
        }
        std::vector<Reading> innermost;
        for (const auto& outer : found) {
            if (std::none_of(found.begin(), found.end(), [&](const Reading& inner) {
                    return inner.view != outer.view && inner.view->isDescendant(outer.view.get());
                }))
                innermost.push_back(outer);
        }
        return innermost;
    };
    if (auto whole = matching(true); !whole.empty())
        return {true, std::move(whole)};
    return {false, matching(false)};
}

std::optional<ScreenDump::Reading> ScreenDump::pick(const Search& found) const {
    if (!found.whole)
        return found.elements.size() == 1 ? std::optional(found.elements.front()) : std::nullopt;
    // Of several that read it whole: the first wholly on the screen, then the one holding the fewest
    // texts, then the first.
    const Element* best = nullptr;
    std::optional<Reading> chosen;
    for (const auto& reading : found.elements) {
        const auto* element = find(reading.number);
        if (!best || (element->wholly && !best->wholly) ||
            (element->wholly == best->wholly && element->texts.size() < best->texts.size())) {
            best = element;
            chosen = reading;
        }
    }
    return chosen;
}

std::shared_ptr<UIKit::UIView> ScreenDump::elementWithText(const std::string& text) const {
    const auto chosen = pick(search(text));
    return chosen ? chosen->view : nullptr;
}

}  // namespace lvt
