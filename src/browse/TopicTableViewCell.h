#pragma once
// A row of the topics page: the topic's picture with its label.

#include <memory>

#include "browse/TopicCellOutlets.h"
#include "uikit/UITableViewCell.h"

namespace lvt {

class TopicTableViewCell : public UIKit::UITableViewCell, public TopicCellOutlets {
  public:
    static constexpr UIKit::CGFloat rowHeight = 110;

    using UITableViewCell::UITableViewCell;

    void bind(const std::shared_ptr<TopicEntity>& topic);

    static void registerInterfaceFile();
};

}  // namespace lvt
