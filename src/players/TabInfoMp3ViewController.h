#pragma once
// The cover page of the audio player, shown whenever the player comes on screen: the current song's
// cover over a blurred copy of it, with title and singer. A downward swipe over the cover closes the
// player. On a screen at most 320 points wide the cover and its background are smaller.

#include <memory>
#include <string>

#include "players/PlayerMp3PageViewController.h"
#include "uikit/NSLayoutConstraint.h"
#include "uikit/UIGestureRecognizer.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"

namespace lvt {

class TabInfoMp3ViewController : public PlayerMp3PageViewController {
  public:
    using PlayerMp3PageViewController::PlayerMp3PageViewController;

    std::weak_ptr<UIKit::UIImageView> imgSongBlur;
    std::weak_ptr<UIKit::UIImageView> imgSong;
    std::weak_ptr<UIKit::UILabel> lblSongName;
    std::weak_ptr<UIKit::UILabel> lblSingerName;
    std::weak_ptr<UIKit::UIView> viewImage;
    std::weak_ptr<UIKit::NSLayoutConstraint> widthImageConstraint;
    std::weak_ptr<UIKit::NSLayoutConstraint> heightImageBlurConstraint;
    std::weak_ptr<UIKit::NSLayoutConstraint> imageSongTopConstraint;

    void viewDidLoad() override;
    void onChangeDataFinish() override {}
    // The current song of a streamed track, and of a track played from a file (its own cover first).
    void showSong();
    void showLocalSong();
    void adjustForSmallScreen();
    void addSwipeDownGesture();
    void handleGestureTopToDownWithGesture(UIKit::UIGestureRecognizer& gesture);

    static void registerInterfaceFile();

  protected:
    void viewDidLayoutSubviews() override;

  private:
    std::shared_ptr<UIKit::UISwipeGestureRecognizer> swipeDown_;
};

}  // namespace lvt
