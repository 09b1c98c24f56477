#pragma once
// An artist row: round avatar and name. It never shows a selected state; its table handles the tap.

#include <memory>

#include "service/model/SongEntity.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UITableViewCell.h"

namespace lvt {

class BaseViewController;

class ArtistTableViewCell : public UIKit::UITableViewCell {
  public:
    using UITableViewCell::UITableViewCell;

    std::weak_ptr<BaseViewController> baseViewController;

    void configure(const std::shared_ptr<BaseViewController>& screen,
                   const std::shared_ptr<SongEntity>& artist);
    void setSelected(bool selected, bool animated) override;

    // The row's views, for its tests.
    std::shared_ptr<UIKit::UILabel> nameLabel() const { return artistName.lock(); }

    static void registerInterfaceFile();

  private:
    std::weak_ptr<UIKit::UIImageView> avatar;

    std::weak_ptr<UIKit::UILabel> artistName;
};

}  // namespace lvt
