#pragma once
// A playlist tile of a topic: the playlist's cover, title and description. The cover text is used as a
// URL as it stands (a text with blanks or accented letters is no URL and leaves the default artwork).

#include <memory>
#include <optional>

#include "service/model/PlaylistEntity.h"
#include "uikit/IndexPath.h"
#include "uikit/UICollectionViewCell.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"

namespace lvt {

class PlaylistOfTopicCollectionViewCell : public UIKit::UICollectionViewCell {
  public:
    static inline const std::string kReuseIdentifier = "PlaylistOfTopicCollectionViewCellID";

    using UICollectionViewCell::UICollectionViewCell;

    void configure(const UIKit::IndexPath& indexPath, const std::shared_ptr<PlaylistEntity>& playlist);

    // The tile's views, for its tests.
    std::shared_ptr<UIKit::UILabel> nameLabel() const { return lblPlaylistName.lock(); }
    std::shared_ptr<UIKit::UILabel> descriptionLabel() const { return lblPlaylistDesc.lock(); }
    std::shared_ptr<UIKit::UIImageView> coverView() const { return imgPlaylist.lock(); }

    static void registerInterfaceFile();

  private:
    std::shared_ptr<PlaylistEntity> playListE;
    std::optional<UIKit::IndexPath> rowIndex;

    std::weak_ptr<UIKit::UILabel> lblPlaylistName;
    std::weak_ptr<UIKit::UILabel> lblPlaylistDesc;
    std::weak_ptr<UIKit::UIImageView> imgPlaylist;
};

}  // namespace lvt
