#pragma once
// The base of the video rows: thumbnail with the duration, title, singer and view count, an optional
// position number, and the dot button that opens the song action sheet on the row's screen.

#include <memory>
#include <string>

#include "browse/RowViews.h"
#include "service/model/SongEntity.h"
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINib.h"
#include "uikit/UITableViewCell.h"

namespace lvt {

class BaseViewController;

class VideoRowCell : public UIKit::UITableViewCell {
  public:
    using UITableViewCell::UITableViewCell;

    std::weak_ptr<UIKit::UIImageView> imgSong;
    std::weak_ptr<UIKit::UILabel> lblTimer;
    std::weak_ptr<UIKit::UILabel> lblWatch;
    std::weak_ptr<UIKit::UILabel> lblSongName;
    std::weak_ptr<UIKit::UILabel> lblSingerName;
    std::weak_ptr<UIKit::UILabel> lblPosition;
    std::weak_ptr<BaseViewController> baseViewController;
    std::shared_ptr<SongEntity> entity;

    void btnDotTouchUpInside(UIKit::UIButton& sender);

  protected:
    enum class Binding { online, playing, stored };
    // Keeps the screen and the video, then fills the row as an online video, one that may be playing,
    // or a stored one (its own picture, nothing loaded).
    void bind(const std::shared_ptr<BaseViewController>& screen, const std::shared_ptr<SongEntity>& video,
              Binding binding);

    template <class Cell>
    static void registerRow(const std::string& name, bool numbered,
                            UIKit::CGFloat height = RowViews::videoRowHeight) {
        UIKit::UINib::registerBuilder(
            name,
            [numbered, height](const std::shared_ptr<UIKit::UIResponder>&) {
                auto cell = UIKit::make<Cell>();
                cell->setFrame(UIKit::CGRect{0, 0, RowViews::rowWidth, height});
                auto row = RowViews::videoRow(*cell->contentView(), numbered, height);
                cell->lblPosition = row.position;
                cell->imgSong = row.thumbnail;
                cell->lblTimer = row.timer;
                cell->lblWatch = row.watch;
                cell->lblSongName = row.title;
                cell->lblSingerName = row.singer;
                row.dot->addTarget(std::static_pointer_cast<VideoRowCell>(cell),
                                   &VideoRowCell::btnDotTouchUpInside, UIKit::UIControlEventTouchUpInside);
                return UIKit::UINib::Objects{cell};
            });
    }
};

}  // namespace lvt
