/*
 * Builds the home page's topic tile as one card filling the whole tile, and fills it through the
 * outlets set while it is built.
 */
#include "browse/TopicHorizontalCollectionViewCell.h"

#include "browse/HomeTileSizes.h"
#include "browse/RowViews.h"
#include "browse/TopicImage.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

void TopicHorizontalCollectionViewCell::configure(const std::shared_ptr<TopicEntity>& topic) {
    showTopic(topic);
}

void TopicHorizontalCollectionViewCell::registerInterfaceFile() {
    RowViews::registerCell<TopicHorizontalCollectionViewCell>(
        &HomeTileSizes::topicTile,
        [](const std::shared_ptr<TopicHorizontalCollectionViewCell>& cell, CGSize size) {
            auto content = cell->contentView();
            // The corner radius is 6, and the label's font drops from 20 to 16 on narrow screens.
            const auto card = TopicImage::card(*content, {0, 0, size.width, size.height}, 6,
                                               HomeTileSizes::isNarrow() ? 16 : 20);
            // The outlets are weak: the content view keeps both views alive.
            cell->imgTopic = card.picture;
            cell->lblTopicName = card.label;
        });
}

}  // namespace lvt
