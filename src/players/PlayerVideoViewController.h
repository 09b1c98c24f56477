#pragma once
// The video player screen, so far only made and pushed: it holds the video and its track list (the
// caller's list when the play type is clickItemVideoHavePlaylist and a list is given, else the one
// video) and shows the video's title.

#include <memory>
#include <optional>
#include <vector>

#include "service/model/SongEntity.h"
#include "shell/BaseViewController.h"
#include "shell/ListentType.h"
#include "uikit/UILabel.h"

namespace lvt {

class PlayerVideoViewController : public BaseViewController {
  public:
    using SongList = std::vector<std::shared_ptr<SongEntity>>;

    PlayerVideoViewController(std::shared_ptr<SongEntity> songEntity, ListentType listentType,
                              const std::optional<SongList>& trackList);
    std::string className() const override { return "PlayerVideoViewController"; }

    std::shared_ptr<SongEntity> songEntity;
    ListentType listentType;
    SongList trackList;
    std::weak_ptr<UIKit::UILabel> lblTitle;

    void loadView() override;
    void viewDidLoad() override;
};

}  // namespace lvt
