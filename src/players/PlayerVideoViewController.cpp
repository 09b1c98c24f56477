#include "players/PlayerVideoViewController.h"

#include "shell/Service.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"

namespace lvt {

using namespace UIKit;

PlayerVideoViewController::PlayerVideoViewController(std::shared_ptr<SongEntity> song, ListentType type,
                                                     const std::optional<SongList>& list)
    : songEntity(std::move(song)), listentType(type) {
    if (type == ListentType::clickItemVideoHavePlaylist && list) {
        trackList = *list;
    } else if (songEntity) {
        trackList = {songEntity};
    }
}

void PlayerVideoViewController::loadView() {
    auto root = make<UIView>(CGRect{0, 0, 375, 667});
    root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    root->setBackgroundColor(UIColor::black());
    auto title = make<UILabel>(CGRect{16, 260, 343, 24});
    title->setTextColor(UIColor::white());
    title->setTextAlignment(NSTextAlignment::center);
    title->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    root->addSubview(title);
    lblTitle = title;
    setView(root);
}

void PlayerVideoViewController::viewDidLoad() {
    isPopup = true;
    BaseViewController::viewDidLoad();
    if (auto title = lblTitle.lock(); title && songEntity) {
        title->setText(Service::videoTitle(*songEntity));
    }
}

}  // namespace lvt
