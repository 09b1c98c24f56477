#pragma once
// The small sheet of a stored video: its title and a remove row. A tap on the remove row closes the
// sheet and then hands the video to the delegate, which asks for the confirmation; without a delegate
// or a video the tap does nothing.
//
//   auto sheet = UIKit::make<PopupDetailVideoOfflineViewController>();
//   sheet->songE = video;
//   sheet->onEventPopupVideoOfflineProtocol = screen;

#include <functional>
#include <memory>
#include <string>

#include "players/OnEventPopupVideoOfflineProtocol.h"
#include "service/model/SongEntity.h"
#include "uikit/UILabel.h"
#include "uikit/UIViewController.h"

namespace lvt {

class PopupDetailVideoOfflineViewController : public UIKit::UIViewController {
  public:
    static constexpr UIKit::CGFloat kHeight = 106;

    PopupDetailVideoOfflineViewController();

    std::shared_ptr<SongEntity> songE;
    std::weak_ptr<OnEventPopupVideoOfflineProtocol> onEventPopupVideoOfflineProtocol;
    std::weak_ptr<UIKit::UIView> viewRemove;

    void viewDidLoad() override;
    void btnRemoveVideoTouchUpInside();

    static void registerInterfaceFile();

    // What the sheets of stored items are made of: a white sheet `height` high with a bold title line
    // at the top, and full-width rows of 48 points with an icon and a caption that call `action` when
    // tapped.
    static std::shared_ptr<UIKit::UIView> sheetView(UIKit::CGFloat height,
                                                    std::shared_ptr<UIKit::UILabel>& title);
    static std::shared_ptr<UIKit::UIView> actionRow(UIKit::CGFloat y, UIKit::CGFloat width,
                                                    const std::string& image, const std::string& text);
    static void onTap(const std::weak_ptr<UIKit::UIView>& row, std::function<void()> action);
    // A tap on `row` calls `action` on `sheet` while the sheet is there.
    template <class Sheet>
    static void onTap(const std::weak_ptr<UIKit::UIView>& row, const std::shared_ptr<Sheet>& sheet,
                      void (Sheet::*action)()) {
        std::weak_ptr<Sheet> weak = sheet;
        onTap(row, [weak, action] {
            if (auto self = weak.lock())
                ((*self).*action)();
        });
    }
    // Closes `sheet`, then hands `item` to the delegate through `hand`; without a delegate or an item,
    // nothing happens.
    template <class Delegate>
    static void dismissThenHand(UIKit::UIViewController& sheet, const std::weak_ptr<Delegate>& delegate,
                                const std::shared_ptr<SongEntity>& item,
                                void (Delegate::*hand)(const std::shared_ptr<SongEntity>&)) {
        if (!delegate.lock() || !item)
            return;
        sheet.dismiss(true, [delegate, item, hand] {
            if (auto target = delegate.lock())
                ((*target).*hand)(item);
        });
    }

  private:
    std::weak_ptr<UIKit::UILabel> lblVideoName;
};

}  // namespace lvt
