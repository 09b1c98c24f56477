#include "browse/TopicTableViewCell.h"

#include "browse/RowViews.h"
#include "browse/TopicImage.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

void TopicTableViewCell::bind(const std::shared_ptr<TopicEntity>& topic) {
    entity = topic;
    if (topic)
        TopicImage::show(*topic, lblTopicName.lock(), imgTopic.lock());
}

void TopicTableViewCell::registerInterfaceFile() {
    UINib::registerBuilder(
        "TopicTableViewCell",
        [](const std::shared_ptr<UIResponder>&) {
            const CGFloat width = RowViews::rowWidth;
            auto cell = make<TopicTableViewCell>();
            cell->setFrame({0, 0, width, rowHeight});
            auto content = cell->contentView();
            const auto card = TopicImage::card(*content, {16, 5, width - 32, rowHeight - 10}, 8, 22);
            cell->imgTopic = card.picture;
            cell->lblTopicName = card.label;
            return UINib::Objects{cell};
        });
}

}  // namespace lvt
