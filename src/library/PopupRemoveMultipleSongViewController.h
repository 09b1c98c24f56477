#pragma once
// The multi-select list, a full-height pop-up with a tick box on every row. On a list of the device's
// songs (downloads, history, favourites) it removes the ticked ones; on a playlist it adds them: the
// downloaded songs not yet in an offline playlist, or the songs a search of the catalogue finds for an
// online one. When done it tells its opener through one of its two closures and closes.
//
// The opener makes it, sets songPageDevice, listentType (songs: clickItemMp3, the default; anything
// else: videos), the playlist fields and a closure, and presents it.
//
// Its rows are the songs' ids and texts (`ChooserRow`), read in one query, never their whole entities,
// and its cells are made as they come on screen: a list over tens of thousands of history rows costs a
// few megabytes, handed back to the system when it closes.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "library/ChooserRow.h"
#include "service/ServiceHttpClient.h"
#include "service/model/PlaylistEntity.h"
#include "service/model/SearchEntity.h"
#include "service/model/SongEntity.h"
#include "shell/BaseViewController.h"
#include "shell/ListentType.h"
#include "shell/SongPageDevice.h"
#include "ui/CheckboxButton.h"
#include "uikit/NSLayoutConstraint.h"
#include "uikit/UIButton.h"
#include "uikit/UITableView.h"
#include "uikit/UITextField.h"

namespace lvt {

class PopupRemoveMultipleSongViewController : public BaseViewController,
                                              public UIKit::UITableViewDataSource,
                                              public UIKit::UITableViewDelegate,
                                              public UIKit::UITextFieldDelegate {
  public:
    using CompletionHandler = std::function<void(ListentType)>;
    using SongList = std::vector<std::shared_ptr<SongEntity>>;

    static inline const std::string kNothingToDelete = "Chưa chọn bài hát, xin vui lòng chọn bài hát để xóa!";
    static inline const std::string kNothingToAdd =
        "Chưa chọn bài hát, xin vui lòng chọn bài hát để thêm vào playlist!";
    static inline const std::string kNotRemovedFromFavourites = "Không thể xóa bài hát khỏi yêu thích.";

    PopupRemoveMultipleSongViewController();
    ~PopupRemoveMultipleSongViewController() override;

    ListentType listentType = ListentType::clickItemMp3;
    // The rows shown, in order.
    std::vector<ChooserRow> rows;
    // The songs the online playlist already holds: a search result among them shows no tick box.
    SongList songListOfPLaylist;
    bool isCheckedAll = false;
    std::weak_ptr<UIKit::UITableView> tableView;
    std::weak_ptr<UIKit::UIView> viewAddPlaylist;
    std::weak_ptr<UIKit::UIView> viewDelete;
    std::weak_ptr<CheckboxButton> chkCheckAll;
    std::weak_ptr<UIKit::UITextField> txtSearch;
    std::weak_ptr<UIKit::UIButton> btnBack;
    std::weak_ptr<UIKit::UIButton> btnDelete;
    std::weak_ptr<UIKit::UIButton> btnAddPlaylist;
    std::optional<ServiceHttpClient::Request> request;
    std::weak_ptr<UIKit::NSLayoutConstraint> txtSearchHeightConstraint;
    SongPageDevice songPageDevice = SongPageDevice::offline;
    CompletionHandler onDeleteSongCompleteHandler;
    CompletionHandler onAddSongToPlaylistCompleteHandler;
    std::shared_ptr<PlaylistEntity> playlistE;

    void viewDidLoad() override;
    // Fills the rows by page kind and play type and shows the strip of the page's action.
    void loadRows();
    // Ticks or unticks row `row` (a tick box's change); an untick switches the "all" box off.
    void setRowChecked(long row, bool on);

    void btnBackTouchUpInside(UIKit::UIButton& sender);
    void checkBoxAllValueChange(CheckboxButton& sender);
    void btnDeleteTouchUpInside(UIKit::UIButton& sender);
    void btnAddPlaylistTouchUpInside(UIKit::UIButton& sender);
    void txtSearchEditingChanged(UIKit::UITextField& sender);
    bool textFieldShouldReturn(UIKit::UITextField& field) override;

    void setAllChecked();
    void searchSongs(const std::string& text);
    void deleteChosen();
    void addChosen();

    long numberOfRowsInSection(UIKit::UITableView& table, long section) override;
    std::shared_ptr<UIKit::UITableViewCell> cellForRowAt(UIKit::UITableView& table,
                                                         const UIKit::IndexPath& indexPath) override;

    static void registerInterfaceFile();

  private:
    std::vector<ChooserRow> chosenRows() const;
    // The confirmation dialog over the pop-up's view; the task ends true for OK.
    Tasks::Task<bool> confirm(const std::vector<std::string>& lines);
    void onSearchReply(const Tasks::Task<std::string>& reply, unsigned generation);
    void removeChosen(const std::vector<ChooserRow>& chosen);
    void addOnline(const std::vector<ChooserRow>& chosen);
    void addOffline(const std::vector<ChooserRow>& chosen);
    void reloadTable();
    void close();

    unsigned searchGeneration_ = 0;
    bool closing_ = false;

    std::shared_ptr<SearchEntity> searchEntity;
};

}  // namespace lvt
