#include "ui/ProcessView.h"

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "foundation/ProcessReset.h"
#include "uikit/UILabel.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

namespace lvt {

using namespace UIKit;

namespace {

// Hears every message HUD hiding, for the whole process (instances come and go before their toasts do).
class MessageHudWatcher : public HUD::HUDDelegate {
  public:
    void hudWasHidden(HUD::HUDView& hud) override;
};

// Something asked of the overlay while a notice holds it: shown once the notice has gone.
struct Waiting {
    enum class Kind { message, loading, notice };
    Waiting(Kind kind, std::function<void()> show, std::function<void()> dropped = {})
        : kind(kind), show(std::move(show)), dropped(std::move(dropped)) {}

    Kind kind;
    std::function<void()> show;
    // Told when it goes without being shown.
    std::function<void()> dropped;
};
using Kind = Waiting::Kind;

struct OverlayState {
    std::shared_ptr<HUD::HUDView> sharedHud;
    // Whether sharedHud is a loading indicator (else a message).
    bool sharedIsLoading = false;
    Tasks::TaskCompletionSource<bool> messageCompletionSource;
    // The toast whose end completes messageCompletionSource.
    std::weak_ptr<HUD::HUDView> messageHud;
    std::shared_ptr<MessageHudWatcher> watcher = std::make_shared<MessageHudWatcher>();
    // The notice on screen: nothing replaces it before it has gone; what is asked meanwhile waits.
    std::weak_ptr<HUD::HUDView> notice;
    std::deque<Waiting> waiting;
};

OverlayState& state() {
    static OverlayState* shared = [] {
        auto* s = new OverlayState();
        Foundation::ProcessReset::add("ProcessView", [] { state() = OverlayState(); });
        return s;
    }();
    return *shared;
}

bool noticeHolds() {
    auto notice = state().notice.lock();
    return notice && notice->state() != HUD::HUDView::State::hidden;
}

// Drops the waiting asks that `drops` picks, telling each.
void dropWaiting(const std::function<bool(const Waiting&)>& drops) {
    std::vector<Waiting> dropped;
    auto& waiting = state().waiting;
    for (auto it = waiting.begin(); it != waiting.end();) {
        if (drops(*it)) {
            dropped.push_back(std::move(*it));
            it = waiting.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& ask : dropped)
        if (ask.dropped)
            ask.dropped();
}

bool isOrdinary(const Waiting& ask) {
    return ask.kind != Kind::notice;
}

// Shows at once unless a notice holds the overlay; then the ask waits its turn. It drops the ordinary
// asks waiting before it (shown, it would have replaced them); waiting notices keep their place.
void showOrWait(Waiting ask) {
    if (!noticeHolds()) {
        ask.show();
        return;
    }
    dropWaiting(isOrdinary);
    state().waiting.push_back(std::move(ask));
}

void MessageHudWatcher::hudWasHidden(HUD::HUDView& hud) {
    auto& s = state();
    if (s.messageHud.lock().get() == &hud) {
        s.messageHud.reset();
        s.messageCompletionSource.trySetResult(true);
    }
    if (s.notice.lock().get() != &hud)
        return;
    s.notice.reset();
    while (!noticeHolds() && !s.waiting.empty()) {
        auto next = std::move(s.waiting.front());
        s.waiting.pop_front();
        next.show();
    }
}

void styleBezel(HUD::HUDView& hud) {
    hud.bezelView()->setColor(UIColor::white(0, 0.8));
    hud.bezelView()->style = HUD::HUDBackgroundStyle::solidColor;
}

}  // namespace

ProcessView::ProcessView(const std::shared_ptr<UIView>& view) : _view(view) {}

std::shared_ptr<HUD::HUDView> ProcessView::sharedHud() {
    return state().sharedHud;
}

Tasks::Task<bool> ProcessView::messageTask() {
    return state().messageCompletionSource.task();
}

void ProcessView::showLoading(const std::string& text) {
    if (_is_stop_process)
        return;
    showOrWait({Kind::loading, [self = *this, text]() mutable { self.presentLoading(text); }});
}

void ProcessView::presentLoading(const std::string& text) {
    auto host = _view.lock();
    if (!host)
        return;
    auto& s = state();
    if (auto old = std::exchange(s.sharedHud, nullptr))
        old->hide(false);
    auto hud = HUD::HUDView::forView(host);
    s.sharedHud = hud;
    s.sharedIsLoading = true;
    styleBezel(*hud);
    hud->setActivityIndicatorColor(UIColor::white());
    hud->label()->setText(text);
    hud->label()->setTextColor(UIColor::white());
    hud->label()->setFont(hud->label()->font().withSize(FONT_SIZE));
    hud->removeFromSuperViewOnHide = true;
    host->addSubview(hud);
    hud->show(true);
}

void ProcessView::hide() {
    if (noticeHolds()) {
        dropWaiting(isOrdinary);
        return;
    }
    if (auto old = std::exchange(state().sharedHud, nullptr))
        old->hide(true);
}

void ProcessView::hideLoadingIndicator() {
    if (noticeHolds())
        dropWaiting([](const Waiting& ask) { return ask.kind == Kind::loading; });
    else if (state().sharedIsLoading)
        hide();
}

std::shared_ptr<HUD::HUDView> ProcessView::presentMessage(const std::string& text, bool takesTouches) {
    auto host = _view.lock();
    auto& s = state();
    if (auto old = std::exchange(s.sharedHud, nullptr))
        old->hide(true);
    if (!host)
        return nullptr;
    // The toast covers its host's place as the window shows it, which at launch is not laid out yet.
    if (auto window = host->window())
        window->layoutIfNeeded();
    auto hud = HUD::HUDView::forView(host);
    s.sharedHud = hud;
    s.sharedIsLoading = false;
    hud->setUserInteractionEnabled(takesTouches);
    styleBezel(*hud);
    // A toast is read above whatever is presented over its host (the player, a sheet, the left menu),
    // for as long as its host is in the window: it goes at once with its host's screen.
    UIWindow::addAboveEverything(host, hud, [weak = std::weak_ptr<HUD::HUDView>(hud)] {
        auto gone = weak.lock();
        if (!gone)
            return;
        if (state().sharedHud == gone)
            state().sharedHud.reset();
        gone->hide(false);
    });
    hud->setMode(HUD::HUDMode::customView);

    const CGFloat width = UIScreen::main().bounds().size.width - kMessageSideSpace;
    auto label = make<UILabel>(CGRect{0, 0, width, 21});
    label->lineBreakMode = NSLineBreakMode::byWordWrapping;
    label->setTextColor(UIColor::white());
    label->setFont(label->font().withSize(FONT_SIZE));
    label->setNumberOfLines(0);
    label->setTextAlignment(NSTextAlignment::center);
    label->adjustsFontSizeToFitWidth = true;
    label->setText(text);
    label->sizeToFit();

    hud->removeFromSuperViewOnHide = true;
    hud->setCustomView(label);
    return hud;
}

void ProcessView::showMessage(const std::string& text, bool takesTouches, int kind, double delay) {
    auto show = [self = *this, text, takesTouches, kind, delay]() mutable {
        self.presentToast(text, takesTouches, kind, delay, false);
    };
    showOrWait({Kind::message, std::move(show)});
}

void ProcessView::showNotice(const std::string& text, bool takesTouches, int kind, double delay) {
    auto show = [self = *this, text, takesTouches, kind, delay]() mutable {
        self.presentToast(text, takesTouches, kind, delay, true);
    };
    showOrWait({Kind::notice, std::move(show)});
}

void ProcessView::presentToast(const std::string& text, bool takesTouches, int kind, double delay,
                               bool notice) {
    auto hud = presentMessage(text, takesTouches);
    if (!hud)
        return;
    if (kind == 1)
        hud->offset = {0, 0};
    else if (kind == 2)
        hud->offset.y = 250;
    hud->margin = kMessageMargin;
    hud->setDelegate(state().watcher);
    if (notice)
        state().notice = hud;
    hud->show(true);
    hud->hide(true, delay);
}

Tasks::Task<bool> ProcessView::showMessageTask(const std::string& text, bool takesTouches, int kind,
                                               double delay) {
    auto& s = state();
    s.messageCompletionSource.trySetCancelled();
    s.messageCompletionSource = Tasks::TaskCompletionSource<bool>();
    s.messageHud.reset();
    auto source = s.messageCompletionSource;
    // Dropped while it waits, its toast has gone without being shown (a newer task cancelled it first).
    auto show = [self = *this, text, takesTouches, kind, delay]() mutable {
        self.presentTaskMessage(text, takesTouches, kind, delay);
    };
    showOrWait({Kind::message, std::move(show), [source]() mutable { source.trySetResult(true); }});
    return source.task();
}

void ProcessView::presentTaskMessage(const std::string& text, bool takesTouches, int kind, double delay) {
    auto& s = state();
    auto hud = presentMessage(text, takesTouches);
    if (!hud) {
        // No host to show on: nothing will hide, so the toast counts as gone.
        s.messageCompletionSource.trySetResult(true);
        return;
    }
    if (kind == 1)
        hud->offset.y = 10;
    else if (kind == 2)
        hud->offset.y = 250;
    hud->margin = kMessageMargin;
    s.messageHud = hud;
    hud->setDelegate(s.watcher);
    hud->show(true);
    hud->hide(true, delay);
}

}  // namespace lvt
