#pragma once
// A row of the lyric page's karaoke: one timed line (with its second line, if any) as centred text in a
// label that fills the row between side margins.

#include <memory>
#include <string>

#include "uikit/UILabel.h"
#include "uikit/UITableViewCell.h"

namespace lvt {

class KaraokeLineTableViewCell : public UIKit::UITableViewCell {
  public:
    using UITableViewCell::UITableViewCell;
    // The room left and right of the text.
    static constexpr UIKit::CGFloat kMargin = 16;

    std::shared_ptr<UIKit::UILabel> lblLine() const { return lblLine_; }
    void layoutSubviews() override;

  protected:
    void didInit() override;

  private:
    std::shared_ptr<UIKit::UILabel> lblLine_;
};

}  // namespace lvt
