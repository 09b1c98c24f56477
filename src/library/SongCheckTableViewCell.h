#pragma once
// A row of the multi-select list: the song's title and singer with a tick box. The box ticks the list's
// row; unticking one row switches the list's "all" box off.

#include <memory>
#include <optional>

#include "library/ChooserRow.h"
#include "ui/CheckboxButton.h"
#include "uikit/UILabel.h"
#include "uikit/UITableView.h"

namespace lvt {

class PopupRemoveMultipleSongViewController;

class SongCheckTableViewCell : public UIKit::UITableViewCell {
  public:
    using UITableViewCell::UITableViewCell;

    // The row's height as its interface file makes it: the list lays its rows out this tall.
    static constexpr UIKit::CGFloat kHeight = 60;

    std::weak_ptr<CheckboxButton> chkDelete;
    std::weak_ptr<UIKit::UILabel> lblSongName;
    std::weak_ptr<PopupRemoveMultipleSongViewController> parrentViewController;

    void bind(const UIKit::IndexPath& indexPath, const ChooserRow& row);
    void chkValueChangeAction(CheckboxButton& sender);

    // The row's interface file, registered under the class name.
    static void registerInterfaceFile();

  private:
    std::weak_ptr<UIKit::UILabel> lblSinger;
    std::optional<UIKit::IndexPath> rowIndex;
};

}  // namespace lvt
