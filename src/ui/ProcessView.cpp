#include "ui/ProcessView.h"

#include <optional>

#include "foundation/ProcessReset.h"
#include "uikit/UILabel.h"
#include "uikit/UIScreen.h"

namespace lvt {

using namespace UIKit;

namespace {

// Hears every message HUD hiding, for the whole process (instances come and go before their toasts do).
class MessageHudWatcher : public HUD::HUDDelegate {
  public:
    void hudWasHidden(HUD::HUDView& hud) override;
};

struct OverlayState {
    std::shared_ptr<HUD::HUDView> sharedHud;
    // Whether sharedHud is a loading indicator (else a message).
    bool sharedIsLoading = false;
    Tasks::TaskCompletionSource<bool> messageCompletionSource;
    // The toast whose end completes messageCompletionSource.
    std::weak_ptr<HUD::HUDView> messageHud;
    std::shared_ptr<MessageHudWatcher> watcher = std::make_shared<MessageHudWatcher>();
};

OverlayState& state() {
    static OverlayState* shared = [] {
        auto* s = new OverlayState();
        Foundation::ProcessReset::add("ProcessView", [] { state() = OverlayState(); });
        return s;
    }();
    return *shared;
}

void MessageHudWatcher::hudWasHidden(HUD::HUDView& hud) {
    auto& s = state();
    auto shown = s.messageHud.lock();
    if (shown.get() != &hud)
        return;
    s.messageHud.reset();
    s.messageCompletionSource.trySetResult(true);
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
    if (auto old = std::exchange(state().sharedHud, nullptr))
        old->hide(true);
}

void ProcessView::hideLoadingIndicator() {
    if (state().sharedIsLoading)
        hide();
}

std::shared_ptr<HUD::HUDView> ProcessView::presentMessage(const std::string& text, bool takesTouches) {
    auto host = _view.lock();
    auto& s = state();
    if (auto old = std::exchange(s.sharedHud, nullptr))
        old->hide(true);
    if (!host)
        return nullptr;
    auto hud = HUD::HUDView::forView(host);
    s.sharedHud = hud;
    s.sharedIsLoading = false;
    hud->setUserInteractionEnabled(takesTouches);
    styleBezel(*hud);
    host->addSubview(hud);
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
    auto hud = presentMessage(text, takesTouches);
    if (!hud)
        return;
    if (kind == 1)
        hud->offset = {0, 0};
    else if (kind == 2)
        hud->offset.y = 250;
    hud->margin = kMessageMargin;
    hud->setDelegate(state().watcher);
    hud->show(true);
    hud->hide(true, delay);
}

Tasks::Task<bool> ProcessView::showMessageTask(const std::string& text, bool takesTouches, int kind,
                                               double delay) {
    auto& s = state();
    s.messageCompletionSource.trySetCancelled();
    s.messageCompletionSource = Tasks::TaskCompletionSource<bool>();
    s.messageHud.reset();
    auto task = s.messageCompletionSource.task();
    auto hud = presentMessage(text, takesTouches);
    if (!hud) {
        // No host to show on: nothing will hide, so the toast counts as gone.
        s.messageCompletionSource.trySetResult(true);
        return task;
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
    return task;
}

}  // namespace lvt
