#include "ScreenDump.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "ui/CheckboxButton.h"
#include "uikit/UIAccessibility.h"
#include "uikit/UIButton.h"
#include "uikit/UICollectionViewCell.h"
#include "uikit/UIControl.h"
#include "uikit/UIGestureRecognizer.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UISwitch.h"
#include "uikit/UITableViewCell.h"
#include "uikit/UITextField.h"
#include "uikit/UITouchInjection.h"
#include "uikit/UIWindow.h"

namespace lvt {

using UIKit::CGRect;

namespace {

bool shown(const UIKit::UIView& view) {
    return !view.isHidden() && view.alpha() >= 0.01;
}

CGRect inWindow(const UIKit::UIView& view) {
    return view.convertRectTo(view.bounds(), nullptr);
}

// A button's own image view and title label: its line names it already.
bool isButtonPart(const UIKit::UIView& view) {
    auto button = dynamic_cast<const UIKit::UIButton*>(view.superview().get());
    return button && (button->imageView().get() == &view || button->titleLabel().get() == &view);
}

// What the view is called on the screen, as a person would name it: its own text (a button's title),
// else its label, else the picture it shows.
std::optional<std::string> nameOf(const UIKit::UIView& view) {
    const auto button = dynamic_cast<const UIKit::UIButton*>(&view);
    const bool pictureOnly =
        button ? !button->currentTitle() : dynamic_cast<const UIKit::UIImageView*>(&view) != nullptr;
    auto content = view.dumpText();
    if (!accessibilityLabel(view).empty() && (pictureOnly || !content))
        return accessibilityLabel(view);
    if (button && pictureOnly)
        if (auto image = button->currentImage(); image && !image->name().empty())
            return "image " + image->name();
    return content;
}

void collectTexts(const UIKit::UIView& view, const CGRect& clip, std::string& out) {
    if (!shown(view))
        return;
    const auto rect = inWindow(view);
    const bool onScreen = rect.intersects(clip);
    if (onScreen) {
        if (auto name = nameOf(view))
            out += *name + "\n";
    }
    const auto inner = view.clipsToBounds() ? rect.intersection(clip) : clip;
    for (const auto& sub : view.subviews())
        if (!isButtonPart(*sub))
            collectTexts(*sub, inner, out);
}

// The part of the window `view` may show in: the window within every clipping view around it.
CGRect clipAround(const UIKit::UIView& view, const CGRect& windowBounds) {
    auto clip = windowBounds;
    for (auto parent = view.superview(); parent && parent->superview(); parent = parent->superview())
        if (parent->clipsToBounds())
            clip = clip.intersection(inWindow(*parent));
    return clip;
}

// Whether a touch can act on the view: an enabled control, a view with an enabled gesture recogniser, a
// table or collection cell, taking hits.
bool reacts(const UIKit::UIView& view) {
    if (!view.acceptsHits())
        return false;
    if (dynamic_cast<const UIKit::UITableViewCell*>(&view) ||
        dynamic_cast<const UIKit::UICollectionViewCell*>(&view))
        return true;
    if (auto control = dynamic_cast<const UIKit::UIControl*>(&view); control && control->isEnabled())
        return true;
    const auto& recognizers = view.gestureRecognizers();
    return std::any_of(recognizers.begin(), recognizers.end(), [](const auto& r) { return r->isEnabled(); });
}

}  // namespace

ScreenDump::ScreenDump(const std::shared_ptr<UIKit::UIWindow>& window, const Options& options)
    : window_(window), onScreenOnly_(options.onScreenOnly) {
    if (!window_)
        return;
    add(window_, 0, window_->bounds());
    number(options.previous);
    for (const auto& line : lines_) {
        text_.append(line.depth * 2, ' ');
        if (line.element >= 0)
            text_ += "[" + std::to_string(elements_[static_cast<std::size_t>(line.element)].number) + "] ";
        text_ += line.text + "\n";
    }
}

bool ScreenDump::reactsToTouches(const std::shared_ptr<UIKit::UIView>& view) const {
    if (!reacts(*view))
        return false;
    // Reachable: a touch at its centre lands on it or inside it, not on something over it.
    auto hit = window_->hitTest(UIKit::TouchInjector::centerInWindow(view), nullptr);
    return hit && (hit == view || hit->isDescendant(view.get()));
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
        text += " \"" + *name + "\"";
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

void ScreenDump::add(const std::shared_ptr<UIKit::UIView>& view, std::size_t depth, const CGRect& clip) {
    if (!shown(*view) || isButtonPart(*view))
        return;
    const auto rect = inWindow(*view);
    const bool onScreen = depth == 0 || rect.intersects(clip);
    const auto at = lines_.size();
    lines_.push_back({depth, describe(*view)});
    if (depth > 0 && reactsToTouches(view)) {
        Element element;
        element.view = view;
        element.identity = view.get();
        collectTexts(*view, clip, element.texts);
        // All its texts, on the screen or not: a row partly scrolled off is still the same row.
        collectTexts(*view, CGRect{-1e9, -1e9, 2e9, 2e9}, element.allTexts);
        element.wholly = clip.contains(rect);
        element.isCell = std::dynamic_pointer_cast<UIKit::UITableViewCell>(view) ||
                         std::dynamic_pointer_cast<UIKit::UICollectionViewCell>(view);
        element.look =
            view->className() + " " + CoreGraphics::toString(view->frame()) + "\n" + element.allTexts;
        if (auto field = std::dynamic_pointer_cast<UIKit::UITextField>(view); field && field->placeholder)
            element.placeholder = *field->placeholder + "\n(" + *field->placeholder + ")\n";
        element.line = at;
        lines_[at].element = static_cast<long>(elements_.size());
        elements_.push_back(std::move(element));
    }
    const auto inner = view->clipsToBounds() ? rect.intersection(clip) : clip;
    for (const auto& sub : view->subviews())
        add(sub, depth + 1, inner);
    // Off the screen with nothing inside it on the screen: left out.
    if (onScreenOnly_ && !onScreen && lines_.size() == at + 1) {
        if (lines_[at].element >= 0)
            elements_.pop_back();
        lines_.pop_back();
    }
}

void ScreenDump::number(const ScreenDump* previous) {
    std::set<long> taken;
    if (previous) {
        for (auto& element : elements_) {
            for (const auto& before : previous->elements_) {
                if (before.identity == element.identity && !before.view.expired() &&
                    (!element.isCell || before.allTexts == element.allTexts)) {
                    element.number = before.number;
                    taken.insert(before.number);
                    break;
                }
            }
        }
        // A view put where an earlier one was, looking the same (a row remade by its table's reload, a
        // button of a rebuilt bar), is the same element to whoever reads the screen.
        for (auto& element : elements_) {
            if (element.number != 0)
                continue;
            for (const auto& before : previous->elements_) {
                if (before.look == element.look && !taken.count(before.number)) {
                    element.number = before.number;
                    taken.insert(before.number);
                    break;
                }
            }
        }
        // A number the earlier screen gave another element is not given again at once.
        for (const auto& before : previous->elements_)
            taken.insert(before.number);
    }
    long next = 1;
    for (auto& element : elements_) {
        if (element.number != 0)
            continue;
        while (taken.count(next))
            ++next;
        element.number = next;
        taken.insert(next);
    }
}

std::shared_ptr<UIKit::UIView> ScreenDump::element(long number) const {
    for (const auto& element : elements_)
        if (element.number == number)
            return element.view.lock();
    return nullptr;
}

bool ScreenDump::takesItsTouch(const std::shared_ptr<UIKit::UIView>& view) const {
    if (!view || !window_ || view->window() != window_)
        return false;
    auto hit = window_->hitTest(UIKit::TouchInjector::centerInWindow(view), nullptr);
    for (; hit && hit != view; hit = hit->superview())
        if (reacts(*hit))
            return false;
    return hit == view;
}

bool ScreenDump::somethingCameOver() const {
    if (!window_)
        return false;
    for (const auto& element : elements_) {
        auto view = element.view.lock();
        if (!view || view->window() != window_ || !reacts(*view))
            continue;
        const auto centre = UIKit::TouchInjector::centerInWindow(view);
        if (!clipAround(*view, window_->bounds()).contains(centre))
            continue;  // moved off the screen
        bool shownAll = true;
        for (auto v = view; v && shownAll; v = v->superview())
            shownAll = shown(*v);
        if (!shownAll)
            continue;
        auto hit = window_->hitTest(centre, nullptr);
        if (hit && hit != view && !hit->isDescendant(view.get()) && !view->isDescendant(hit.get()))
            return true;
    }
    return false;
}

bool ScreenDump::isStillThere(long number) const {
    for (const auto& element : elements_) {
        if (element.number != number)
            continue;
        auto view = element.view.lock();
        if (!view || !window_ || view->window() != window_ || !reactsToTouches(view))
            return false;
        if (!element.isCell)
            return true;
        std::string texts;
        collectTexts(*view, clipAround(*view, window_->bounds()), texts);
        return texts == element.texts;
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

std::shared_ptr<UIKit::UIView> ScreenDump::elementWithText(const std::string& text) const {
    if (text.empty())
        return nullptr;
    // An element holds the texts of all it contains (a drawer that closes on a tap holds the whole menu,
    // a list holds its rows), so of the elements that match, one that holds another that matches is
    // never the one meant: a row rather than the list around it, even when the list shows nothing more
    // than its one row. Only an element that a touch at its centre would act on counts: not a screen
    // slid aside by the drawer, whose centre lies on the cover that closes the drawer. Of the rest, the
    // one wholly on the screen, then the one holding the fewest texts, then the first.
    const auto best = [this](const auto& matches) -> std::shared_ptr<UIKit::UIView> {
        std::vector<std::pair<const Element*, std::shared_ptr<UIKit::UIView>>> candidates;
        for (const auto& element : elements_) {
            auto view = element.view.lock();
            if ((matches(element.texts) || (!element.placeholder.empty() && matches(element.placeholder))) &&
                takesItsTouch(view))
                candidates.emplace_back(&element, std::move(view));
        }
        const Element* found = nullptr;
        std::shared_ptr<UIKit::UIView> foundView;
        long fewest = 0;
        for (const auto& candidate : candidates) {
            const Element* element = candidate.first;
            const auto& view = candidate.second;
            const bool holdsAnother =
                std::any_of(candidates.begin(), candidates.end(), [&](const auto& other) {
                    return other.second != view && other.second->isDescendant(view.get());
                });
            if (holdsAnother)
                continue;
            const long lines = std::count(element->texts.begin(), element->texts.end(), '\n');
            if (!found || (element->wholly && !found->wholly) ||
                (element->wholly == found->wholly && lines < fewest)) {
                found = element;
                foundView = view;
                fewest = lines;
            }
        }
        return foundView;
    };
    const std::string line = text + "\n";
    if (auto exact = best([&](const std::string& texts) {
            return texts.compare(0, line.size(), line) == 0 || texts.find("\n" + line) != std::string::npos;
        }))
        return exact;
    return best([&](const std::string& texts) { return texts.find(text) != std::string::npos; });
}

}  // namespace lvt
