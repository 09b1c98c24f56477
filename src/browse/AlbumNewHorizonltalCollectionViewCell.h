#pragma once
// An album tile of the home page's and the new-albums page's rows: a square cover over the album name
// (two lines when the row's tiles are one line taller), the artist and the quality. The owning page
// fills it. On a narrow screen the cover is 120 points.

#include <memory>

#include "browse/SongCellOutlets.h"
#include "uikit/NSLayoutConstraint.h"
#include "uikit/UICollectionViewCell.h"

namespace lvt {

class AlbumNewHorizonltalCollectionViewCell : public UIKit::UICollectionViewCell, public SongCellOutlets {
  public:
    static inline const std::string kReuseIdentifier = "AlbumNewHorizonltalCollectionViewCellID";

    using UICollectionViewCell::UICollectionViewCell;

    void awakeFromNib() override;
    void layoutSubviews() override;

    static void registerInterfaceFile();

  private:
    // The cover's side.
    std::shared_ptr<UIKit::NSLayoutConstraint> imageSongContraints;
};

}  // namespace lvt
