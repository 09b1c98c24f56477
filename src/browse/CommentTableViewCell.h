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

    void awakeFromNib() override;

    // The row's views, for its tests.
    std::shared_ptr<UIKit::UILabel> userNameLabel() const { return lblUserName.lock(); }

    static void registerInterfaceFile();

  private:
    std::weak_ptr<UIKit::UILabel> lblComment;

    std::weak_ptr<UIKit::UILabel> lblUserName;
};

}  // namespace lvt
