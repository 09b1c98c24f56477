/*
 * Builds the topics page's row around a single topic card and fills it through the outlets set
 * while it is built.
 */
#include "browse/TopicTableViewCell.h"

#include "browse/RowViews.h"
#include "browse/TopicImage.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

void TopicTableViewCell::bind(const std::shared_ptr<TopicEntity>& topic) {
    showTopic(topic);
}

void TopicTableViewCell::registerInterfaceFile() {
    constexpr CGFloat width = RowViews::rowWidth;
    UINib::registerCell<TopicTableViewCell>(
        CGRect{0, 0, width, rowHeight}, [](const std::shared_ptr<TopicTableViewCell>& cell) {
            auto content = cell->contentView();
            // In a row 110 high the card is 100 high with 5 above and below, so neighbouring cards
            // stand 10 apart.
            const auto card = TopicImage::card(*content, {16, 5, width - 32, rowHeight - 10}, 8, 22);
            cell->imgTopic = card.picture;
            cell->lblTopicName = card.label;
        });
}

}  // namespace lvt
