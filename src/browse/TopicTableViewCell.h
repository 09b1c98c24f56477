#pragma once
// A row of the topics page: the topic's picture with its label.

#include <memory>

#include "service/model/TopicEntity.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UITableViewCell.h"

namespace lvt {

class TopicTableViewCell : public UIKit::UITableViewCell {
  public:
    static constexpr UIKit::CGFloat rowHeight = 110;

    using UITableViewCell::UITableViewCell;

    std::weak_ptr<UIKit::UILabel> lblTopicName;
    std::weak_ptr<UIKit::UIImageView> imgTopic;
    std::shared_ptr<TopicEntity> entity;

    void bind(const std::shared_ptr<TopicEntity>& topic);

    static void registerInterfaceFile();
};

}  // namespace lvt
