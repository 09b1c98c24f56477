#pragma once
// The progress and toast overlay: puts a progress HUD on a host view. Every instance shares one
// process-wide HUD, so a new loading indicator or toast replaces whatever any instance showed, except a
// notice: a toast the listener must be able to read (the disk is full), told once. It stays its whole
// time, and what is asked for meanwhile (a toast, a loading indicator) waits until it has gone: only the
// latest ask waits, as asks replace each other (a notice is never dropped for a later one), and hide()
// drops what waits but leaves the notice. A toast or notice covers its host's place in the window's top
// layer, above whatever is presented over the host (the player, a sheet, the left menu), and goes at once
// when its host leaves the window (the host released, its screen popped or dismissed: as that starts, not
// once its slide has ended); a loading
// indicator stays in its host. A toast that takes touches takes only those its host would have had; one
// that does not lets every touch through.
//
//   auto overlay = std::make_shared<ProcessView>(screen->view());
//   overlay->showLoading("");
//   overlay->hide();
//   overlay->showMessage("Đã thêm vào playlist", false, 0, 2);
//   overlay->showNotice("Bộ nhớ đã đầy", false, 0, 4);
//   overlay->showMessageTask("Có lỗi trong quá trình lấy dữ liệu", true, 0, 4).continueWith(...);
//
// Kinds place a toast below the host's centre: 0 the HUD's default place, 1 at the centre (showMessage,
// showNotice) or 10 points lower (showMessageTask), 2 250 points lower. The task of showMessageTask
// completes with true when the toast of that same call has gone (or was dropped while it waited for a
// notice), and is cancelled by a newer showMessageTask.

#include <memory>
#include <string>

#include "hud/HUDView.h"
#include "tasks/Task.h"
#include "uikit/UIView.h"

namespace lvt {

class ProcessView {
  public:
    static constexpr UIKit::CGFloat kFontSize = 15;
    static constexpr UIKit::CGFloat kMessageMargin = 10;
    // The toast's text is this much narrower than the main screen.
    static constexpr UIKit::CGFloat kMessageSideSpace = 60;

    // The host is held weakly: views that own their overlay would otherwise keep themselves alive.
    explicit ProcessView(const std::shared_ptr<UIKit::UIView>& view);

    const UIKit::CGFloat FONT_SIZE = kFontSize;
    bool _is_stop_process = false;
    std::shared_ptr<UIKit::UIView> view() const { return _view.lock(); }

    void showLoading(const std::string& text);
    void hide();
    // The name some screens use for hide.
    void hideLoading() { hide(); }
    // Hides the shared HUD only while it is a loading indicator; a message stays for its own time.
    void hideLoadingIndicator();
    void showMessage(const std::string& text, bool takesTouches, int kind, double delay);
    // A toast that nothing replaces before its `delay` has passed and it has faded out.
    void showNotice(const std::string& text, bool takesTouches, int kind, double delay);
    Tasks::Task<bool> showMessageTask(const std::string& text, bool takesTouches, int kind, double delay);

    // The HUD shown or hiding now, from whichever instance; null when none.
    static std::shared_ptr<HUD::HUDView> sharedHud();
    // The task of the latest showMessageTask.
    static Tasks::Task<bool> messageTask();

  private:
    // What the calls above show once nothing holds the overlay.
    void presentLoading(const std::string& text);
    std::shared_ptr<HUD::HUDView> presentMessage(const std::string& text, bool takesTouches);
    void presentToast(const std::string& text, bool takesTouches, int kind, double delay, bool notice);
    void presentTaskMessage(const std::string& text, bool takesTouches, int kind, double delay);

    std::weak_ptr<UIKit::UIView> _view;
};

}  // namespace lvt
