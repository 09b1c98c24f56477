#pragma once
// A comment row of the video screen, shown as its interface file has it: the comment sized to its text
// and a sample author line.

#include <memory>

#include "uikit/UILabel.h"
#include "uikit/UITableViewCell.h"

namespace lvt {

class CommentTableViewCell : public UIKit::UITableViewCell {
  public:
    static inline const std::string kSampleAuthor = "Nguyễn Thu Hà";

    using UITableViewCell::UITableViewCell;

    std::weak_ptr<UIKit::UILabel> lblComment;
    std::weak_ptr<UIKit::UILabel> lblUserName;

    void awakeFromNib() override;

    static void registerInterfaceFile();
};

}  // namespace lvt
