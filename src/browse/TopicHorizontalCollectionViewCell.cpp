#include "browse/TopicHorizontalCollectionViewCell.h"

#include "browse/HomeTileSizes.h"
#include "browse/TopicImage.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

void TopicHorizontalCollectionViewCell::configure(const std::shared_ptr<TopicEntity>& topic) {
    entity = topic;
    if (topic)
        TopicImage::show(*topic, lblTopicName.lock(), imgTopic.lock());
}

void TopicHorizontalCollectionViewCell::registerInterfaceFile() {
    UINib::registerBuilder(
        "TopicHorizontalCollectionViewCell",
        [](const std::shared_ptr<UIResponder>&) {
            const CGSize size = HomeTileSizes::topicTile();
            auto cell = make<TopicHorizontalCollectionViewCell>(CGRect{0, 0, size.width, size.height});
            auto content = cell->contentView();
            const auto card = TopicImage::card(*content, {0, 0, size.width, size.height}, 6,
                                               HomeTileSizes::isNarrow() ? 16 : 20);
            cell->imgTopic = card.picture;
            cell->lblTopicName = card.label;
            return UINib::Objects{cell};
        });
}

}  // namespace lvt
