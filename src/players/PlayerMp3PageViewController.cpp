/*
 * Ties a pager page to the audio player it sits in: it joins that player's listeners and reads the
 * current song through a weak link, so a page never keeps the player alive.
 */
#include "players/PlayerMp3PageViewController.h"

#include "players/PlayerMp3ViewController.h"

namespace lvt {

PlayerMp3PageViewController::PlayerMp3PageViewController(
    const std::shared_ptr<BaseViewController>& parent, const std::shared_ptr<PlayerMp3ViewController>& player,
    std::shared_ptr<TabEntity> tabEntity)
    : TabBaseViewController(parent, std::move(tabEntity)), playerMp3ViewController(player) {}

// Joined here and not in the constructor, where no shared_ptr to the page exists yet to hand out.
void PlayerMp3PageViewController::didInit() {
    TabBaseViewController::didInit();
    if (auto player = playerMp3ViewController.lock())
        player->listOnChangeDataFinishProtocol.push_back(selfAs<PlayerMp3PageViewController>());
}

std::shared_ptr<SongEntity> PlayerMp3PageViewController::song() const {
    auto player = playerMp3ViewController.lock();
    if (!player || !player->songListenEntity || !player->songListenEntity->data)
        return nullptr;
    return player->songListenEntity->data->music;
}

}  // namespace lvt
