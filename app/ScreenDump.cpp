#include "ScreenDump.h"

#include <algorithm>

#include "uikit/UICollectionViewCell.h"
#include "uikit/UIControl.h"
#include "uikit/UIGestureRecognizer.h"
#include "uikit/UITableViewCell.h"
#include "uikit/UITouchInjection.h"
#include "uikit/UIWindow.h"

namespace lvt {

namespace {

bool shown(const UIKit::UIView& view) {
    return !view.isHidden() && view.alpha() >= 0.01;
}

void collectTexts(const UIKit::UIView& view, std::string& out) {
    if (!shown(view))
        return;
    if (auto text = view.dumpText())
        out += *text + "\n";
    for (const auto& sub : view.subviews())
        collectTexts(*sub, out);
}

}  // namespace

ScreenDump::ScreenDump(const std::shared_ptr<UIKit::UIWindow>& window) : window_(window) {
    if (window_)
        add(window_, 0);
}

bool ScreenDump::reactsToTouches(const std::shared_ptr<UIKit::UIView>& view) const {
    if (!view->acceptsHits())
        return false;
    bool reacts = std::dynamic_pointer_cast<UIKit::UITableViewCell>(view) ||
                  std::dynamic_pointer_cast<UIKit::UICollectionViewCell>(view);
    if (auto control = std::dynamic_pointer_cast<UIKit::UIControl>(view))
        reacts = reacts || control->isEnabled();
    for (const auto& recognizer : view->gestureRecognizers())
        reacts = reacts || recognizer->isEnabled();
    if (!reacts)
        return false;
    // Reachable: a touch at its centre lands on it or inside it, not on something over it.
    auto hit = window_->hitTest(UIKit::TouchInjector::centerInWindow(view), nullptr);
    return hit && (hit == view || hit->isDescendant(view.get()));
}

void ScreenDump::add(const std::shared_ptr<UIKit::UIView>& view, int depth) {
    if (!shown(*view))
        return;
    text_.append(static_cast<std::size_t>(depth) * 2, ' ');
    if (depth > 0 && reactsToTouches(view)) {
        elements_.push_back(view);
        std::string texts;
        collectTexts(*view, texts);
        elementTexts_.push_back(std::move(texts));
        text_ += "[" + std::to_string(elements_.size()) + "] ";
    }
    text_ += view->className() + " " + CoreGraphics::toString(view->frame());
    if (view->tag() != 0)
        text_ += " tag=" + std::to_string(view->tag());
    if (auto text = view->dumpText())
        text_ += " \"" + *text + "\"";
    text_ += "\n";
    for (const auto& sub : view->subviews())
        add(sub, depth + 1);
}

std::shared_ptr<UIKit::UIView> ScreenDump::element(long number) const {
    if (number < 1 || static_cast<std::size_t>(number) > elements_.size())
        return nullptr;
    return elements_[static_cast<std::size_t>(number) - 1].lock();
}

std::shared_ptr<UIKit::UIView> ScreenDump::elementWithText(const std::string& text) const {
    if (text.empty())
        return nullptr;
    // An element holds the texts of all it contains (a drawer that closes on a tap holds the whole menu),
    // so among the elements that match, the one holding the fewest texts is the one meant.
    const auto mostSpecific = [this](const auto& matches) -> std::shared_ptr<UIKit::UIView> {
        std::size_t best = elements_.size();
        long fewest = 0;
        for (std::size_t i = 0; i < elements_.size(); ++i) {
            if (!matches(elementTexts_[i]))
                continue;
            const long lines = std::count(elementTexts_[i].begin(), elementTexts_[i].end(), '\n');
            if (best == elements_.size() || lines < fewest) {
                best = i;
                fewest = lines;
            }
        }
        return best < elements_.size() ? elements_[best].lock() : nullptr;
    };
    const std::string line = text + "\n";
    if (auto exact = mostSpecific([&](const std::string& texts) {
            return texts.compare(0, line.size(), line) == 0 || texts.find("\n" + line) != std::string::npos;
        }))
        return exact;
    return mostSpecific([&](const std::string& texts) { return texts.find(text) != std::string::npos; });
}

}  // namespace lvt
