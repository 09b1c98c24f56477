#pragma once
// A page of the audio player's pager: it keeps a link to the player it sits in and, once made, joins the
// player's listeners to hear each time the player has come on screen.

#include <memory>

#include "browse/TabBaseViewController.h"
#include "players/OnChangeDataFinishProtocol.h"
#include "service/model/SongEntity.h"

namespace lvt {

class PlayerMp3ViewController;

class PlayerMp3PageViewController : public TabBaseViewController, public OnChangeDataFinishProtocol {
  public:
    PlayerMp3PageViewController(const std::shared_ptr<BaseViewController>& parent,
                                const std::shared_ptr<PlayerMp3ViewController>& player,
                                std::shared_ptr<TabEntity> tabEntity);

  protected:
    // Joins the player's listeners, after those made before this page.
    void didInit() override;
    // The song the player is on; none without a player or its listen data.
    std::shared_ptr<SongEntity> song() const;

    std::weak_ptr<PlayerMp3ViewController> playerMp3ViewController;
};

}  // namespace lvt
