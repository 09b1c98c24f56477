#pragma once
// A row of the quality popup: a radio button marked for the current choice and the quality's name. The
// radio button takes no touches of its own, so a touch on it selects the row.

#include <memory>

#include "service/model/MusicBitrateEntity.h"
#include "ui/RadioButton.h"
#include "uikit/UILabel.h"
#include "uikit/UITableViewCell.h"

namespace lvt {

class SettingPopupTableViewCell : public UIKit::UITableViewCell {
  public:
    using UITableViewCell::UITableViewCell;

    std::weak_ptr<RadioButton> radio;
    std::weak_ptr<UIKit::UILabel> lblMusicBitrate;

    void awakeFromNib() override;
    void configure(const MusicBitrateEntity& entity);

    static void registerInterfaceFile();

  private:
    std::shared_ptr<MusicBitrateEntity> musicBitrateE;
};

}  // namespace lvt
