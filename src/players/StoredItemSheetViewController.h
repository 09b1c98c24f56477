#pragma once
// What the small sheets of a stored song or video are made of: the item, a white sheet with a bold title
// line at the top, and full-width rows with an icon and a caption, among them the remove row. A tap on the
// remove row closes the sheet and then hands the item to the sheet's delegate.

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "service/model/SongEntity.h"
#include "uikit/UILabel.h"
#include "uikit/UIViewController.h"

namespace lvt {

class StoredItemSheetViewController : public UIKit::UIViewController {
  public:
    std::shared_ptr<SongEntity> songE;
    std::weak_ptr<UIKit::UIView> viewRemove;

    // A white sheet `height` high with a bold title line at the top, and full-width rows of 48 points with
    // an icon and a caption that call `action` when tapped.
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

  protected:
    using UIKit::UIViewController::UIViewController;

    // Titles the sheet with the item's name (empty without an item), then makes a tap on each row call
    // its action on this sheet.
    template <class Sheet>
    void setUp(const std::weak_ptr<UIKit::UILabel>& title,
               std::initializer_list<std::pair<std::weak_ptr<UIKit::UIView>, void (Sheet::*)()>> rows) {
        if (auto label = title.lock())
            label->setText(songE ? songE->musicTitle : "");
        auto self = selfAs<Sheet>();
        for (const auto& [row, action] : rows)
            onTap(row, self, action);
    }
};

}  // namespace lvt
