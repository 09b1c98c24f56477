/*
 * Offers a list of bitrates as a single choice and, once confirmed, saves the chosen one to the
 * global setting selected by the click type. Rows, taps and saving all work on the same shared
 * entities: a tap moves the active flag, the reloaded cells are configured from it, and the save
 * searches for it after the popup is dismissed. A tap therefore changes the entities at once,
 * while the global setting waits for the confirm button.
 */
#include "account/PopupSettingViewController.h"

#include <algorithm>

#include "account/SettingPopupTableViewCell.h"
#include "service/GlobalEntity.h"
#include "shell/ConstantsColor.h"
#include "shell/InterfaceFiles.h"
#include "shell/UIColorExtension.h"
#include "shell/UIFontExtension.h"
#include "ui/ViewExtensions.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

namespace {
const std::string kCellIdentifier = "SettingPopupTableViewCell";
}

// The list has to come in here, since the view's height is worked out from its size. Inside the
// initializers the names mean the parameters, which are moved from and must not be read
// afterwards.
PopupSettingViewController::PopupSettingViewController(
    std::string titlePopup, std::optional<SettingClickType> settingClickType,
    std::vector<std::shared_ptr<MusicBitrateEntity>> musicBitrateArrayE)
    : musicBitrateArrayE(std::move(musicBitrateArrayE)),
      titlePopup(std::move(titlePopup)),
      settingClickType(settingClickType) {
    InterfaceFiles::registerMissing<PopupSettingViewController>();
}

void PopupSettingViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    if (auto title = lblTitle.lock())
        title->setText(titlePopup);
    if (auto table = tableView.lock()) {
        auto self = selfAs<PopupSettingViewController>();
        table->separatorColor = UIColor::clear();
        // Comes before the reload, which needs the cell identifier and this controller as the
        // source of rows.
        serveCells(*table, kCellIdentifier, kCellIdentifier, self);
        table->reloadData();
    }
}

long PopupSettingViewController::numberOfRowsInSection(UITableView&, long) {
    return static_cast<long>(musicBitrateArrayE.size());
}

std::shared_ptr<UITableViewCell> PopupSettingViewController::cellForRowAt(UITableView& table,
                                                                          const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SettingPopupTableViewCell>(
        table.dequeueReusableCell(kCellIdentifier, indexPath));
    // A negative row turns into a huge unsigned number, so the one upper-bound check below rejects
    // it too.
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A row beyond the list still returns its dequeued cell, just not configured; a cell of
    // another class gives null.
    if (cell && row < musicBitrateArrayE.size())
        cell->configure(*musicBitrateArrayE[row]);
    return cell;
}

void PopupSettingViewController::didSelectRowAt(UITableView& table, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= musicBitrateArrayE.size())
        return;
    // Clearing all flags before setting one keeps the choice single. With three entities flagged
    // true, false, false, a tap on row 2 ends in false, false, true; tapping the active row again
    // leaves it chosen.
    for (const auto& entity : musicBitrateArrayE)
        entity->isActive = false;
    musicBitrateArrayE[row]->isActive = true;
    table.reloadData();
}

void PopupSettingViewController::storeChoice() {
    // Without a click type there is no setting to write to, so the list serves for display only.
    if (!settingClickType)
        return;
    // By click type.
    static constexpr void (*store[])(int64_t) = {
        &GlobalEntity::setMusicBitrateMp3, &GlobalEntity::setMusicBitrateVideo,
        &GlobalEntity::setMusicBitrateMp3Download, &GlobalEntity::setMusicBitrateVideoDownload};
    // Takes the first active entity; an unset flag counts as inactive. If none is active, the
    // search ends at end() and nothing is stored.
    const auto chosen = std::find_if(musicBitrateArrayE.begin(), musicBitrateArrayE.end(),
                                     [](const auto& entity) { return entity->isActive.value_or(false); });
    // The enum's number is the position in the table above, so the two orders must change
    // together. A value of 1 calls setMusicBitrateVideo; 4 or more fails the bound check and is
    // ignored.
    const auto index = static_cast<std::size_t>(*settingClickType);
    if (chosen != musicBitrateArrayE.end() && index < std::size(store))
        store[index]((*chosen)->musicBitrateValue);
}

// The completion holds a strong pointer so the controller outlives its own dismissal. Saving
// precedes the callback, so an opener that reads the setting there gets the new value. The true
// result means the user confirmed, even when nothing was stored, and an opener that has gone away
// doesn't prevent the save.
void PopupSettingViewController::btnConfirmTouchUpInside(UIButton&) {
    auto self = selfAs<PopupSettingViewController>();
    dismiss(true, [self] {
        self->storeChoice();
        if (auto opener = self->onViewControllerReturnResultProtocol.lock())
            opener->onReturnResult(true);
    });
}

// Stores nothing and doesn't call the opener.
void PopupSettingViewController::btnCancelTouchUpInside(UIButton&) {
    dismiss(true);
}

void PopupSettingViewController::registerInterfaceFile() {
    SettingPopupTableViewCell::registerInterfaceFile();
    UINib::registerOwned<PopupSettingViewController>(
        [](const std::shared_ptr<PopupSettingViewController>& popup) {
            // With no popup to ask for its list, the layout assumes four rows.
            const CGFloat rows = popup ? static_cast<CGFloat>(popup->musicBitrateArrayE.size()) : 4;
            // The 108 is the 52 points above the table plus the 56 of the button bar, so the rows
            // fit without scrolling at this size.
            const CGFloat height = rows * kRowHeight + 108;
            auto root = make<UIView>(CGRect{0, 0, 375, height});
            root->setBackgroundColor(UIColor::white());
            root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
            auto title = make<UILabel>(CGRect{20, 8, 335, 44});
            title->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
            title->setFont(UIFontExtension::mySystemFontOfSize(18));
            title->setTextColor(UIColor::black());
            auto table = make<UITableView>(CGRect{0, 52, 375, rows * kRowHeight});
            table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
            // Starts where the table ends: height - 56 equals 52 + rows * kRowHeight. The flexible
            // top margin keeps it at the bottom while the table takes up any change in height.
            auto bar = make<UIView>(CGRect{0, height - 56, 375, 56});
            bar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
            // The two buttons share the bar's width, whatever it is.
            auto cancel = make<UIButton>(CGRect{16, 6, 163, 44});
            cancel->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                        UIViewAutoresizingFlexibleRightMargin);
            cancel->setTitle("Huỷ");
            cancel->setTitleColor(UIColor::black());
            cancel->setBackgroundColor(ConstantsColor::tabBarBackground());
            cancel->layer()->setCornerRadius(6);
            // At 375 points, cancel spans 16 to 179 and confirm 196 to 359, leaving 16 at both
            // edges and 17 between them.
            auto confirm = make<UIButton>(CGRect{196, 6, 163, 44});
            confirm->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                         UIViewAutoresizingFlexibleLeftMargin);
            confirm->setTitle("Đồng ý");
            confirm->setTitleColor(UIColor::white());
            confirm->setBackgroundColor(ConstantsColor::primary());
            confirm->layer()->setCornerRadius(6);
            bar->addSubview(cancel);
            bar->addSubview(confirm);
            root->addSubview(title);
            root->addSubview(table);
            root->addSubview(bar);
            // Outlets and button targets need a controller; without one the view is built but its
            // buttons do nothing.
            if (popup) {
                popup->lblTitle = title;
                popup->tableView = table;
                cancel->addTarget(popup, &PopupSettingViewController::btnCancelTouchUpInside,
                                  UIControlEventTouchUpInside);
                confirm->addTarget(popup, &PopupSettingViewController::btnConfirmTouchUpInside,
                                   UIControlEventTouchUpInside);
            }
            return root;
        });
}

}  // namespace lvt
