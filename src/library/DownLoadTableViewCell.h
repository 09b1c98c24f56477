#pragma once
// A quality row of the download sheet: a radio button and one text of the row number, the quality name
// in its colour and the file size. The whole row takes the tap.

#include <memory>

#include "service/model/DownLoadEntity.h"
#include "ui/RadioButton.h"
#include "uikit/UILabel.h"
#include "uikit/UITableView.h"

namespace lvt {

class DownLoadTableViewCell : public UIKit::UITableViewCell {
  public:
    using UITableViewCell::UITableViewCell;

    std::weak_ptr<RadioButton> radioButton;
    std::weak_ptr<UIKit::UILabel> lblDowloadName;

    void awakeFromNib() override;
    void setSelected(bool selected, bool animated) override;
    void layoutSubviews() override;
    void configure(const DownLoadEntity& row);
    void radioButtonTouchInside(UIKit::UIButton& sender);

    // The size shown for a size text: a plain decimal byte count in readable units, anything else as it is.
    static std::string sizeText(const std::string& fileSize);

    static void registerInterfaceFile();

  private:
    std::shared_ptr<UIKit::UIView> backGroundview;
};

}  // namespace lvt
