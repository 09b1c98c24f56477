#pragma once
// A topic tile of the home page: the topic's picture with its label over it.

#include <memory>

#include "service/model/TopicEntity.h"
#include "uikit/UICollectionViewCell.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"

namespace lvt {

class TopicHorizontalCollectionViewCell : public UIKit::UICollectionViewCell {
  public:
    static inline const std::string kReuseIdentifier = "TopicHorizontalCollectionViewCellID";

    using UICollectionViewCell::UICollectionViewCell;

    std::weak_ptr<UIKit::UIImageView> imgTopic;
    std::weak_ptr<UIKit::UILabel> lblTopicName;
    std::shared_ptr<TopicEntity> entity;

    void configure(const std::shared_ptr<TopicEntity>& topic);

    static void registerInterfaceFile();
};

}  // namespace lvt
