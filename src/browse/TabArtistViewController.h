#pragma once
// A pager page of an artist's profile: a header group with name, avatar and cover above a table of the
// artist's songs under the title "Danh sách bài hát". It shows the list it holds in playlistSong and
// does nothing else: a tap does nothing and no request is sent.

#include <memory>
#include <optional>
#include <string>

#include "browse/TabBaseViewController.h"
#include "players/OnChangeDataFinishProtocol.h"
#include "service/model/SongEntity.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UITableView.h"

namespace lvt {

class PlayerMp3ViewController;

class TabArtistViewController : public TabBaseViewController,
                                public OnChangeDataFinishProtocol,
                                public UIKit::UITableViewDataSource,
                                public UIKit::UITableViewDelegate {
  public:
    static constexpr const char* kListTitle = "Danh sách bài hát";
    static constexpr UIKit::CGFloat kTitleRowHeight = 25;

    using TabBaseViewController::TabBaseViewController;

    std::weak_ptr<UIKit::UILabel> artistName;
    std::weak_ptr<UIKit::UIImageView> artistAvatar;
    std::weak_ptr<UIKit::UIImageView> artistCover;
    std::weak_ptr<UIKit::UITableView> playlist;
    std::weak_ptr<UIKit::UIView> artistProfileViewGroup;
    std::optional<SongList> playlistSong;
    std::optional<std::string> artistId;

    void viewDidLoad() override;
    void onChangeDataFinish() override {}

    long numberOfRowsInSection(UIKit::UITableView& table, long section) override;
    std::shared_ptr<UIKit::UITableViewCell> cellForRowAt(UIKit::UITableView& table,
                                                         const UIKit::IndexPath& indexPath) override;
    std::optional<UIKit::CGFloat> heightForRowAt(UIKit::UITableView& table,
                                                 const UIKit::IndexPath& indexPath) override;

    static void registerInterfaceFile();

  private:
    std::weak_ptr<PlayerMp3ViewController> playerMp3ViewController;
};

}  // namespace lvt
