/*
 * Builds the screen a page asked for, gives it its parameters, and hands it to one shared helper
 * that pushes it, animated, on the app's root navigation controller.
 */
#include "browse/HomeScreens.h"

#include "account/PlaylistOfflineViewController.h"
#include "browse/BXHViewController.h"
#include "browse/CategoryViewController.h"
#include "shell/AppDelegate.h"
#include "shell/SwipeNavigationController.h"

namespace lvt {

namespace {

// A null screen, app delegate or root controller makes this a silent no-op, so a request made
// before the shell is up is dropped and not queued.
void push(const std::shared_ptr<UIKit::UIViewController>& screen) {
    auto app = AppDelegate::shared();
    if (screen && app && app->rootViewController)
        app->rootViewController->pushViewController(screen, true);
}

}  // namespace

void HomeScreens::openCharts(const std::string& catIdActive) {
    auto charts = UIKit::make<BXHViewController>();
    // Set before the push, so the screen knows its chart by the time it is shown.
    charts->catIdActive = catIdActive;
    push(charts);
}

void HomeScreens::openVideoClips() {
    push(UIKit::make<CategoryViewController>(CategoryId::CATETGORY_VIDEO_CLIP, "1", "1", "Video Clip"));
}

void HomeScreens::openTopic(const std::string& keyUrl) {
    auto screen = UIKit::make<PlaylistOfflineViewController>();
    screen->playlistType = PlaylistType::topic;
    screen->themeId = keyUrl;
    push(screen);
}

}  // namespace lvt
