/*
 * Gives the app's screens their common behaviour. Loading a screen builds its headers and overlay,
 * prepares the players and makes it the current screen unless it is a pop-up; appearing attaches
 * the mini player and starts listening to the keyboard, and disappearing undoes the listening and
 * the orientation lock. The current screen, the like service and the upgrade flag are shared by
 * the whole process, while playback calls go through one helper per screen. Search and login are
 * pushed on the app's root navigation. The upgrade check runs from loading and ends in a dialog
 * shown on the main queue.
 */
#include "shell/BaseViewController.h"

#include <algorithm>
#include <utility>

#include "foundation/Log.h"
#include "foundation/ProcessReset.h"
#include "foundation/RunLoop.h"
#include "foundation/URL.h"
#include "foundation/URLEncoding.h"
#include "network/URLError.h"
#include "service/GlobalEntity.h"
#include "service/model/AppVersion.h"
#include "shell/AppDelegate.h"
#include "shell/AudioSmallViewBase.h"
#include "shell/ConstantsColor.h"
#include "shell/LeftMenuViewController.h"
#include "shell/Libs.h"
#include "shell/LoginViewControllerBase.h"
#include "shell/MainViewController.h"
#include "shell/MiniPlayerSlotView.h"
#include "shell/PlayerMp3ViewControllerBase.h"
#include "shell/ScreenPlayback.h"
#include "shell/SearchViewControllerBase.h"
#include "shell/ShellFactory.h"
#include "shell/SongLikeServiceBase.h"
#include "shell/SwipeNavigationController.h"
#include "shell/UIViewControllerExtension.h"
#include "ui/CAGradientLayerExtension.h"
#include "ui/DialogBoxHelper.h"
#include "ui/ViewExtensions.h"
#include "uikit/UIGraphics.h"
#include "uikit/UIImage.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"
#include "uikit/UIWindow.h"

namespace lvt {

using namespace UIKit;

namespace {

// The current screen is held by a strong pointer, so it stays alive after being popped until
// another screen takes its place.
struct SharedState {
    std::shared_ptr<BaseViewController> current;
    std::shared_ptr<SongLikeServiceBase> songLikeService;
    bool upgradeChecked = false;
};

SharedState& shared() {
    return Foundation::ProcessReset::state<SharedState>("shell.BaseViewController");
}

// A pop-up of `height` points above the current screen's bottom safe area, on the bottom edge.
std::shared_ptr<Presenter> bottomPresenter(CGFloat height) {
    // The safe area is added so the content keeps its full height above it: 250 points over a 34
    // point inset make a 284 point sheet. With no current screen the inset counts as 0.
    auto current = BaseViewController::currentBaseViewController();
    CGFloat total = (current ? current->bottomSafeHeight : 0) + height;
    return Presenter::bottomSheet(total, UIColor::black(), 0.5f);
}

// Gives the frame the keyboard starts from. Callers use its height alone, so the starting position
// does not matter to them; a notification without the value gives none and they do nothing.
std::optional<CGRect> keyboardBeginFrame(const Foundation::Notification& notification) {
    if (const auto* frame = notification.value<CGRect>(UIKeyboardFrameBeginUserInfoKey))
        return *frame;
    return std::nullopt;
}

}  // namespace

// The width is read once here and is not updated by this constructor's later callers, so it
// reflects the screen as it was when the object was made.
BaseViewController::BaseViewController(std::optional<std::string> nibName)
    : UIViewController(std::move(nibName)),
      presenterPlayerMp3Hidden(fullScreenPresenter(UIColor::clear(), 0)),
      screenWidth(UIScreen::main().bounds().size.width) {}

BaseViewController::BaseViewController(const NSCoder& coder)
    : UIViewController(coder), presenterPlayerMp3Hidden(fullScreenPresenter(UIColor::clear(), 0)) {}

// The height is taken when the presenter is made, so a presenter kept in a field holds the height
// of that moment.
std::shared_ptr<Presenter> BaseViewController::fullScreenPresenter(const UIColor& background, float opacity) {
    // A bottom sheet of the screen's whole height.
    return Presenter::bottomSheet(UIScreen::main().bounds().size.height, background, opacity);
}

std::shared_ptr<Presenter> BaseViewController::presenterPopupDetail() {
    return bottomPresenter(250);
}

std::shared_ptr<Presenter> BaseViewController::presenterPopupDowload() {
    return bottomPresenter(358);
}

std::shared_ptr<PlayerMp3ViewControllerBase> BaseViewController::sharedPlayerMp3() {
    return ScreenPlayback::sharedPlayer();
}

std::shared_ptr<AudioSmallViewBase> BaseViewController::sharedAudioSmallView() {
    return ScreenPlayback::sharedMiniPlayer();
}

std::shared_ptr<BaseViewController> BaseViewController::currentBaseViewController() {
    return shared().current;
}

bool BaseViewController::isPlaybackStarted() {
    return ScreenPlayback::isPlaybackStarted();
}

void BaseViewController::setPlaybackStarted(bool started) {
    ScreenPlayback::setPlaybackStarted(started);
}

bool BaseViewController::isUpgradeChecked() {
    return shared().upgradeChecked;
}

std::shared_ptr<UINavigationController> BaseViewController::rootNavigationController() const {
    auto registry = AppDelegate::shared();
    return registry ? registry->rootViewController : nullptr;
}

// Prefers the one overlay of the application and falls back to this screen's own, which exists
// only after viewDidLoad has run.
std::shared_ptr<ProcessView> BaseViewController::appOverlay() const {
    auto registry = appDelegate.lock();
    return registry && registry->processView ? registry->processView : processView;
}

// Answers false when there is no current screen, or when that screen has no live delegate, so
// callers need no check of their own.
bool BaseViewController::currentScreenHasNotch() {
    auto current = currentBaseViewController();
    auto registry = current ? current->appDelegate.lock() : nullptr;
    return registry && registry->isHaveBunnyEar;
}

// --- Life cycle -----------------------------------------------------------------------------------------

void BaseViewController::viewDidLoad() {
    // The steps below depend on order: the current screen is set before the players are prepared,
    // and the headers exist before their delegates are connected. An override should call this
    // before it uses the headers or the overlay.
    UIViewController::viewDidLoad();
    // The like service is made by the first screen that loads and reused by the later ones.
    auto& state = shared();
    if (!state.songLikeService)
        state.songLikeService = ShellFactory::shared().makeSongLikeService();
    if (UIDevice::current().isAtLeast(13))
        overrideUserInterfaceStyle = UIUserInterfaceStyle::light;
    // A pop-up (the full-screen player among them) is no screen to play from or to host the mini player.
    if (!isPopup)
        state.current = selfAs<BaseViewController>();
    setNeedsStatusBarAppearanceUpdate();
    auto registry = AppDelegate::shared();
    appDelegate = registry;
    processView = std::make_shared<ProcessView>(view());

    CGFloat headerHeight = UIDevice::current().isAtLeast(11) ? 50 : 30;
    CGRect headerFrame{0, 0, UIScreen::main().bounds().size.width, headerHeight};
    // A header already in place is kept, so a subclass can supply its own before calling this
    // method.
    if (!homeNavBar)
        homeNavBar = make<HomeHeaderView>(headerFrame);
    if (!backNavBar)
        backNavBar = make<BackHeaderView>(headerFrame);
    if (!searchNavBar)
        searchNavBar = make<SearchHeaderView>(headerFrame);
    setHeaderDelegates();
    modalPresentationCapturesStatusBarAppearance = true;

    applyNavigationBarBackground();
    auto navigation = navigationController();
    if (navigation)
        navigation->navigationBar()->barStyle = UIBarStyle::blackTranslucent;

    // Pop-ups skip the preload, but the mini player creation below is requested for them too.
    if (!isPopup)
        playback()->preloadPlayer();
    ScreenPlayback::createMiniPlayer();

    // The swipe navigation controller runs its own guarded swipe-back; any other navigation controller
    // loses the platform's.
    if (navigation && !std::dynamic_pointer_cast<SwipeNavigationController>(navigation))
        navigation->interactivePopGestureRecognizer()->setEnabled(false);

    // Each screen that loads asks again until one check has succeeded, since only a successful
    // answer sets the flag. Both arguments are false, so an automatic check shows nothing unless
    // the upgrade is forced.
    if (!isUpgradeChecked()) {
        // The answer can come after the screen is gone; the weak pointer lets it be released, and
        // the answer is then dropped.
        std::weak_ptr<BaseViewController> weak = selfAs<BaseViewController>();
        UpgradeService::shared().checkUpgrade().continueWith([weak](const Tasks::Task<UpgradeInfo>& task) {
            if (auto self = weak.lock())
                self->handleUpgradeCheck(task, false, false);
        });
    }

    // These insets feed the height of the bottom pop-ups. Without a key window they keep their
    // earlier values.
    if (UIDevice::current().isAtLeast(11)) {
        if (auto window = UIApplication::shared().keyWindow()) {
            topSafeHeight = window->safeAreaInsets().top;
            bottomSafeHeight = window->safeAreaInsets().bottom;
        }
    }
}

// Called at loading and again at each appearance, so a header replaced in between is connected
// too. Missing headers are skipped.
void BaseViewController::setHeaderDelegates() {
    auto self = selfAs<BaseViewController>();
    if (homeNavBar)
        homeNavBar->delegate = std::static_pointer_cast<MenuHeaderProtocol>(self);
    if (backNavBar)
        backNavBar->delegate = std::static_pointer_cast<BackHeaderProtocol>(self);
}

void BaseViewController::viewWillAppear(bool) {
    UIViewController::viewWillAppear(true);
    // The notification centre keeps these closures until they are removed; capturing the screen
    // strongly would keep it alive through its own observers. They are removed in
    // viewDidDisappear, which leaves covered screens deaf to the keyboard.
    std::weak_ptr<BaseViewController> weak = selfAs<BaseViewController>();
    auto& center = Foundation::NotificationCenter::defaultCenter();
    observers_.add(center.addObserver(
        UIKeyboardWillShowNotification, nullptr,
        [weak](const auto& n) {
            if (auto self = weak.lock())
                self->keyboardWillShowNotification(n);
        }));
    observers_.add(center.addObserver(UIKeyboardWillHideNotification, nullptr, [weak](const auto& n) {
        if (auto self = weak.lock())
            self->keyboardWillHideNotification(n);
    }));
    edgesForExtendedLayout = UIRectEdgeNone;
    extendedLayoutIncludesOpaqueBars = false;
    automaticallyAdjustsScrollViewInsets = false;
    setHeaderDelegates();
    UIViewControllerExtension::hideKeyboard();
    // The shared bar moves only into screens that have a slot for it. Visibility is refreshed for
    // the others as well, after the move.
    if (isHaveAutoSmallView)
        playback()->attachMiniPlayer();
    playback()->updateMiniPlayerVisibility();
    // Portrait holds while the screen is up; viewWillDisappear opens all orientations again.
    if (auto registry = appDelegate.lock())
        registry->orientationLock = UIInterfaceOrientationMaskPortrait;
    UIViewControllerExtension::showLoadingToastOfReturning(*this);
}

// Loading happens once, so returning to a screen by popping another would leave the popped one
// current if it were not set again here.
void BaseViewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    if (!isPopup)
        shared().current = selfAs<BaseViewController>();
    auto registry = appDelegate.lock();
    // The rest concerns the main pager alone: coming back to it marks the home row in the left
    // menu.
    if (!dynamic_cast<MainViewController*>(this) || !registry || !registry->leftViewController)
        return;
    auto& menu = *registry->leftViewController;
    // All rows are cleared first, so that a row chosen earlier does not stay marked beside the
    // home row.
    for (const auto& section : menu.menuList)
        for (const auto& row : section->menuSubList)
            row->isActive = false;
    for (const auto& section : menu.menuList) {
        for (const auto& row : section->menuSubList)
            if (row->menuValue == "home")
                row->isActive = true;
    }
    if (auto table = menu.menuTable())
        table->reloadData();
}

void BaseViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    UIViewControllerExtension::hideLoadingToastOfCovered(*this);
    if (auto registry = appDelegate.lock())
        registry->orientationLock = UIInterfaceOrientationMaskAll;
}

// Balances the registrations made in viewWillAppear; without it a second appearance would handle
// each keyboard event twice.
void BaseViewController::viewDidDisappear(bool animated) {
    UIViewController::viewDidDisappear(animated);
    observers_.removeAll();
}

void BaseViewController::willMoveToParent(const std::shared_ptr<UIViewController>& parent) {
    UIViewController::willMoveToParent(parent);
    // A null parent means the screen is being taken out of its container, not just covered.
    if (!parent)
        UIViewControllerExtension::hideLoadingToastOfLeaving(*this);
}

// Builds the root view with the content above and the mini player slot at the bottom. Both the
// root and the slot are returned because the caller needs the slot later to host the bar.
BaseViewController::ScreenViews BaseViewController::layOutOverMiniPlayerSlot(
    const std::shared_ptr<UIView>& content) {
    CGRect bounds = UIScreen::main().bounds();
    auto root = make<MiniPlayerSlotView>(bounds);
    root->setBackgroundColor(UIColor::white());
    content->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    auto slot = make<UIView>();
    slot->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
    auto height = slot->heightAnchor().constraint(kMiniPlayerHeight);
    // The identifier is what the root is given below to find this constraint, so both places must
    // use the same name.
    height->setIdentifier(kMiniPlayerHeightConstraint);
    slot->addConstraint(height);
    root->stack(content, slot, kMiniPlayerHeightConstraint);
    return {root, slot};
}

// --- Headers --------------------------------------------------------------------------------------------

void BaseViewController::applyNavigationBarBackground() {
    auto navigation = navigationController();
    if (!navigation)
        return;
    auto bar = navigation->navigationBar();
    CGRect frame = bar->bounds();
    // The image has to reach the top of the screen behind the status bar: a bar 50 points high
    // placed at y 20 gives a 70 point image.
    frame.size.height += bar->frame().origin.y;
    auto gradient = CAGradientLayerExtension::make(
        frame, {ConstantsColor::gradientStart(), ConstantsColor::gradientEnd()},
        CAGradientLayerExtension::kLeftToRight);
    // The scale 0 stands for the device's own scale. Each begin needs its matching end, which is
    // why the end call sits outside the context check.
    UIGraphicsBeginImageContextWithOptions(frame.size, false, 0);
    std::shared_ptr<UIImage> image;
    if (auto* context = UIGraphicsGetCurrentContext()) {
        gradient->render(*context);
        image = UIGraphicsGetImageFromCurrentImageContext();
    }
    UIGraphicsEndImageContext();
    // When no context could be had the image is null at this point.
    bar->setBackgroundImage(image, UIBarMetrics::defaultMetrics);
}

void BaseViewController::setupHomeHeader() {
    headerType = HeaderType::home_bar;
    navigationItem().titleView = homeNavBar;
    navigationItem().hidesBackButton = true;
    if (auto drawer = SideDrawer::sideMenuController(*this))
        drawer->isLeftViewEnabled = true;
}

// The left drawer stays enabled under the back header too. hideSearch only ever hides the button:
// passing false later does not bring it back.
void BaseViewController::setupBackHeader(bool hideSearch) {
    headerType = HeaderType::back_bar;
    navigationItem().titleView = backNavBar;
    if (auto drawer = SideDrawer::sideMenuController(*this))
        drawer->isLeftViewEnabled = true;
    navigationItem().hidesBackButton = true;
    if (hideSearch && backNavBar) {
        if (auto search = backNavBar->btnSearch.lock())
            search->setHidden(true);
    }
}

void BaseViewController::menuTapped(UIButton&) {
    if (auto drawer = SideDrawer::sideMenuController(*this))
        drawer->toggleLeftView(true);
}

void BaseViewController::searchTapped(UIButton&) {
    pushSearch();
}

void BaseViewController::onBackTapped() {
    popScreen();
}

void BaseViewController::onHomeTapped() {
    // Goes back to the bottom of the stack in one step, while the back button removes a single
    // screen.
    if (auto navigation = navigationController())
        navigation->popToRootViewController(true);
}

void BaseViewController::onSearchTapped() {
    pushSearch();
}

// Pushes on the application's root navigation, not on the one holding this screen, so the search
// covers the whole pager even when asked from a nested screen.
void BaseViewController::pushSearch() {
    if (auto root = rootNavigationController())
        root->pushViewController(ShellFactory::shared().makeSearchViewController(), true);
}

void BaseViewController::popScreen() {
    if (auto navigation = navigationController())
        navigation->popViewController(true);
}

// --- Playback -------------------------------------------------------------------------------------------

std::shared_ptr<ScreenPlayback> BaseViewController::playback() {
    // Created on first use from the screen's shared pointer and then kept, so the forwarding
    // methods below all reach the same helper.
    if (!playback_)
        playback_ = std::make_shared<ScreenPlayback>(selfAs<BaseViewController>());
    return playback_;
}

void BaseViewController::playSong(const std::shared_ptr<SongEntity>& song, ListentType listentType,
                                  const std::optional<SongList>& songList, bool presentPlayer,
                                  bool rebuildShuffle, const std::optional<std::string>& artistKey) {
    playback()->playSong(song, listentType, songList, presentPlayer, rebuildShuffle, artistKey);
}

void BaseViewController::presentPlayer() {
    playback()->presentPlayer();
}

void BaseViewController::actionShowPopupMp3Player(UIGestureRecognizer&) {
    presentPlayer();
}

void BaseViewController::next() {
    playback()->next();
}

void BaseViewController::previous() {
    playback()->previous();
}

void BaseViewController::playPause() {
    playback()->playPause();
}

// The domain is tested first because error numbers repeat across domains. Other network errors,
// such as a timeout, answer false, so they are not taken for a lost connection.
bool BaseViewController::isNoConnectionError(const Foundation::NSError& error) {
    if (error.domain != Foundation::NSURLErrorDomain)
        return false;
    return error.code == Foundation::NSURLErrorNotConnectedToInternet ||
           error.code == Foundation::NSURLErrorNetworkConnectionLost ||
           error.code == Foundation::NSURLErrorCannotConnectToHost;
}

// --- Keyboard -------------------------------------------------------------------------------------------

void BaseViewController::keyboardWillShowNotification(const Foundation::Notification& notification) {
    // Makes room for the focused field in one of two ways: a screen with a scroll view gets a
    // bottom inset and, if needed, a scroll; a screen without one is moved up as a whole. No
    // focused field or no keyboard frame means nothing changes.
    auto root = view();
    auto field = findFirstResponder(root);
    auto keyboard = keyboardBeginFrame(notification);
    if (!field || !keyboard)
        return;
    // An earlier shift is taken back first, as the event can come again while the view is still
    // raised.
    if (moveViewUp)
        animateViewFrame(false);
    auto scroll = findSubviewOfClass(root);
    if (!scroll) {
        shiftViewForField(field, notification);
        return;
    }
    CGFloat h = keyboard->size.height;
    // The top inset is kept, since the screen may rely on it; the bottom one lets the last content
    // be scrolled above the keyboard.
    UIEdgeInsets insets{scroll->contentInset().top, 0, h, 0};
    scroll->setContentInset(insets);
    scroll->setScrollIndicatorInsets(insets);
    CGRect visible = root->frame();
    visible.size.height -= h;
    // A field's frame is relative to its own parent, so it is converted to the root's coordinates
    // before being compared with the visible area.
    CGRect fieldRect = field->frame();
    if (auto parent = field->superview())
        fieldRect = parent->convertRectTo(field->frame(), root);
    // Scrolls only for a field that reaches below the visible area. With a 667 point root and a
    // 258 point keyboard, 409 points stay visible; a field ending at 500 with the content at
    // offset 30 gives a new offset of 500 + 30 - 409 = 121.
    if (!visible.contains(fieldRect) && fieldRect.maxY() > visible.maxY()) {
        CGFloat y = fieldRect.maxY() + scroll->contentOffset().y - visible.size.height;
        scroll->setContentOffset({0, y}, true);
    }
}

void BaseViewController::shiftViewForField(const std::shared_ptr<UIView>& field,
                                           const Foundation::Notification& notification) {
    auto keyboard = keyboardBeginFrame(notification);
    if (!field || !keyboard)
        return;
    CGFloat h = keyboard->size.height;
    CGRect frame = view()->frame();
    CGFloat longest = std::max(frame.size.width, frame.size.height);
    CGRect fieldFrame = field->frame();
    CGFloat bottom = fieldFrame.origin.y + fieldFrame.size.height;
    // The field already ends above the keyboard: with a longest side of 667 and a keyboard of 258,
    // any bottom under 409 returns here.
    if (bottom < longest - h)
        return;
    scroll_amount = h - (longest - bottom) - fieldFrame.size.height + 10;
    if (scroll_amount > 0) {
        moveViewUp = true;
        animateViewFrame(true);
    } else {
        moveViewUp = false;
    }
}

// Moving down also clears the stored amount. The target is computed before the animation and
// copied into it, so later changes to the amount do not affect one already started.
void BaseViewController::animateViewFrame(bool up) {
    if (!up)
        scroll_amount = 0;
    CGFloat y = up ? -scroll_amount : 0;
    std::weak_ptr<UIView> weak = view();
    UIView::animate(0.3, [weak, y] {
        if (auto v = weak.lock()) {
            CGRect frame = v->frame();
            frame.origin.y = y;
            v->setFrame(frame);
        }
    });
}

void BaseViewController::keyboardWillHideNotification(const Foundation::Notification& notification) {
    // The keyboard hides because its field gave up the focus: by now no field of the screen holds it, so
    // the view is put back whether or not one does.
    auto root = view();
    if (auto scroll = findSubviewOfClass(root)) {
        const auto* duration = notification.value<double>(UIKeyboardAnimationDurationUserInfoKey);
        if (!duration)
            return;
        std::weak_ptr<UIScrollView> weak = scroll;
        UIView::animate(*duration, [weak] {
            if (auto s = weak.lock()) {
                s->setContentInset({0, 0, 0, 0});
                s->setScrollIndicatorInsets({0, 0, 0, 0});
            }
        });
        // Screens with a scroll view had their insets changed and not their frame, so the step
        // below is for the others.
        return;
    }
    if (moveViewUp)
        animateViewFrame(false);
}

// --- Other screens --------------------------------------------------------------------------------------

void BaseViewController::showCheckConnectView(const std::shared_ptr<UIView>& host) {
    if (!host)
        return;
    // A new view is made at each call and the field then points to the newest, which is the one
    // removeCheckConnectViewForRetry takes away.
    checkConnectView = make<CheckConnectView>(host->bounds());
    checkConnectView->setBackgroundColor(UIColor::white());
    host->addSubview(checkConnectView);
    // Turned off before pinning, or the constraints derived from the frame would conflict with the
    // edge ones. The view must already be in the host, as it is pinned to its superview.
    checkConnectView->setTranslatesAutoresizingMaskIntoConstraints(false);
    NSLayoutConstraint::pinEdgesToSuperview(checkConnectView);
    // Reads and clears the flag in one step, so the message appears once per failed retry: the
    // first failure shows the view silently, a retry sets the flag, and the next failure adds the
    // message.
    if (std::exchange(retryingConnection_, false) && processView)
        processView->showMessage(kRetryFailedText, false, 2, 2);
}

void BaseViewController::removeCheckConnectViewForRetry() {
    // With no view showing there is nothing to retry, and the flag stays as it was.
    if (!checkConnectView)
        return;
    checkConnectView->removeFromSuperview();
    checkConnectView = nullptr;
    retryingConnection_ = true;
}

// Can be called from another thread: the screen is looked up and the login pushed only on the main
// queue. If the screen has gone by then, nothing is pushed.
void BaseViewController::pushLoginOnMainQueue() {
    std::weak_ptr<BaseViewController> weak = selfAs<BaseViewController>();
    Foundation::RunLoop::main().async([weak] {
        auto self = weak.lock();
        auto root = self ? self->rootNavigationController() : nullptr;
        if (root)
            root->pushViewController(ShellFactory::shared().makeLoginViewController(), true);
    });
}

// --- Upgrade check --------------------------------------------------------------------------------------

void BaseViewController::handleUpgradeCheck(const Tasks::Task<UpgradeInfo>& task, bool isManual,
                                            bool showLatestToast) {
    // A failed check leaves the flag unset, so the next screen that loads tries again.
    if (!task.isSucceeded())
        return;
    const UpgradeInfo& info = task.result();
    // An empty id keeps the stored one; the store link is built from it later.
    if (!Libs::isEmpty(info.appId))
        GlobalEntity::setAppId(info.appId);
    shared().upgradeChecked = true;
    // An automatic check goes on only for a forced upgrade, while one asked for by the user always
    // continues. The id and the flag are already stored by now.
    if (!isManual && !info.forceUpgrade)
        return;
    if (info.isOld) {
        if (info.isAppstore)
            showUpgradeStoreDialog(info.version, isManual);
        else
            showUpgradeUrlDialog(info.urlUpgrade, info.version, isManual);
        return;
    }
    // Reached only when the version is not old, and said only if the caller asked for it.
    if (showLatestToast && processView)
        processView->showMessage("Phiên bản hiện tại của bạn là " + AppVersion::appVersionText() +
                                     ", phiên bản này đang là mới nhất",
                                 false, 0, 2);
}

// Builds the dialog on the main queue, because the check may answer elsewhere. The texts are
// copied into the closure, and a screen released in the meantime shows no dialog.
void BaseViewController::showUpgradeDialog(const std::string& version, bool isManual,
                                           std::function<void()> onConfirm) {
    std::string text = "Bạn đang dùng Lyra Vontel phiên bản " + AppVersion::appVersionText() +
                       " đã cũ, bạn cần cập nhật lên phiên bản " + version +
                       " mới hơn để có trải nghiệm tốt hơn!";
    std::weak_ptr<BaseViewController> weak = selfAs<BaseViewController>();
    Foundation::RunLoop::main().async([weak, text, isManual, onConfirm = std::move(onConfirm)] {
        auto self = weak.lock();
        if (!self)
            return;
        auto host = self->view();
        auto dialog = make<DialogBoxHelper>(host, DialogBoxHelper::kDefaultTitle, host->bounds());
        // The completion source has to exist before its task is taken below to wait for the
        // answer.
        dialog->_taskCompletionSource = Tasks::TaskCompletionSource<bool>();
        // The version comes from the service: kept as text, not markup.
        std::string line;
        // Escapes character by character, so an ampersand added by one replacement is not escaped
        // again: "1<2 & 3" becomes "1&lt;2 &amp; 3".
        for (char c : text)
            if (c == '<')
                line += "&lt;";
            else if (c == '&')
                line += "&amp;";
            else
                line += c;
        dialog->addMessage(line, UIColor::black(), DialogBoxHelper::kMessageFontSize);
        dialog->build(isManual ? DialogBoxHelper::kConfirmation : DialogBoxHelper::kNotice, 0);
        // The action runs only for a task that succeeded with true; a refusal or a failed task
        // does nothing.
        dialog->_taskCompletionSource->task().continueWith([onConfirm](const Tasks::Task<bool>& answer) {
            if (answer.isSucceeded() && answer.result())
                onConfirm();
        });
    });
}

void BaseViewController::showUpgradeUrlDialog(const std::string& urlUpgrade, const std::string& version,
                                              bool isManual) {
    showUpgradeDialog(
        version, isManual,
        [urlUpgrade] {
            auto url = Foundation::URL::fromString(urlUpgrade);
            if (!url || !url->scheme())
                return;
            std::string scheme = *url->scheme();
            // Lower-casing lets "HTTPS" pass the test below. The parameter is unsigned char
            // because std::tolower is undefined for negative values other than EOF.
            std::transform(
                scheme.begin(), scheme.end(), scheme.begin(),
                [](unsigned char c) { return std::tolower(c); });
            // Only a web page is opened from the service's answer.
            if (scheme != "http" && scheme != "https")
                return;
            UIApplication::shared().open(urlUpgrade, {}, nullptr);
        });
}

void BaseViewController::showUpgradeStoreDialog(const std::string& version, bool isManual) {
    showUpgradeDialog(
        version, isManual,
        [] {
            // The id is read when the user confirms, not when the dialog is built, so it is the
            // latest one stored.
            std::string link = appStoreLink(GlobalEntity::appId());
            if (link.empty() || !UIApplication::shared().canOpenURL(link))
                return;
            UIApplication::shared().open(link, {}, nullptr);
        });
}

// An empty id gives an empty link, which the store dialog takes as nothing to open. The id is
// percent-encoded so that characters such as a slash or question mark cannot change the structure
// of the link.
std::string BaseViewController::appStoreLink(const std::string& appId) {
    if (Libs::isEmpty(appId))
        return "";
    return "itms-apps://itunes.apple.com/app/id" + Foundation::percentEncodeComponent(appId);
}

}  // namespace lvt
