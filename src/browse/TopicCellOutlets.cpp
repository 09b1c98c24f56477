/*
 * Keeps a cell's topic and draws it; a null topic leaves the drawn views unchanged.
 */
#include "browse/TopicCellOutlets.h"

#include "browse/TopicImage.h"

namespace lvt {

void TopicCellOutlets::showTopic(const std::shared_ptr<TopicEntity>& topic) {
    entity = topic;
    if (topic)
        TopicImage::show(*topic, lblTopicName.lock(), imgTopic.lock());
}

}  // namespace lvt
