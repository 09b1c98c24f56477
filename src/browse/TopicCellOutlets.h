#pragma once
// The outlets of the cells that show a topic as its picture with its label (the topics page's rows and
// the home page's topic tiles), and how they show one.

#include <memory>

#include "service/model/TopicEntity.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"

namespace lvt {

struct TopicCellOutlets {
    std::weak_ptr<UIKit::UIImageView> imgTopic;
    std::weak_ptr<UIKit::UILabel> lblTopicName;
    std::shared_ptr<TopicEntity> entity;

    // Keeps the topic and shows its label and picture.
    void showTopic(const std::shared_ptr<TopicEntity>& topic);
};

}  // namespace lvt
