#pragma once
// The base of the song rows: title, singer and quality label, an optional cover and position number,
// and the dot button that opens the song action sheet on the row's screen. The rows differ in which
// views their interface file has and in what configure shows.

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

class SongRowCell : public UIKit::UITableViewCell {
  public:
    using UITableViewCell::UITableViewCell;

    std::weak_ptr<UIKit::UIImageView> imgSong;
    std::weak_ptr<UIKit::UILabel> lblSongName;
    std::weak_ptr<UIKit::UILabel> lblSingerName;
    std::weak_ptr<UIKit::UILabel> lblMusicBitrate;
    std::weak_ptr<UIKit::UILabel> lblPosition;
    std::weak_ptr<BaseViewController> baseViewController;
    std::shared_ptr<SongEntity> entity;

    void btnDotTouchUpInside(UIKit::UIButton& sender);

  protected:
    // Keeps the screen and the song, then shows the song's title (isSong) or album, singer, quality
    // and cover.
    void bind(const std::shared_ptr<BaseViewController>& screen, const std::shared_ptr<SongEntity>& song,
              bool isSong);

    // Registers the interface file `name` of a row of class Cell.
    template <class Cell>
    static void registerRow(const std::string& name, bool numbered, bool withCover) {
        UIKit::UINib::registerBuilder(
            name,
            [numbered, withCover](const std::shared_ptr<UIKit::UIResponder>&) {
                auto cell = UIKit::make<Cell>();
                cell->setFrame(UIKit::CGRect{0, 0, RowViews::rowWidth, RowViews::songRowHeight});
                auto row = RowViews::songRow(*cell->contentView(), numbered, withCover);
                cell->lblPosition = row.position;
                cell->imgSong = row.cover;
                cell->lblSongName = row.title;
                cell->lblSingerName = row.singer;
                cell->lblMusicBitrate = row.quality;
                row.dot->addTarget(std::static_pointer_cast<SongRowCell>(cell),
                                   &SongRowCell::btnDotTouchUpInside, UIKit::UIControlEventTouchUpInside);
                return UIKit::UINib::Objects{cell};
            });
    }
};

}  // namespace lvt
