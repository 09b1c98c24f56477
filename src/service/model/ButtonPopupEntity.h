#pragma once
// One button of the song action sheet.

#include <string>

#include "service/model/ButtonFuntion.h"

namespace lvt {

class ButtonPopupEntity {
  public:
    ButtonPopupEntity() = default;
    ButtonPopupEntity(std::string image, std::string title, ButtonFuntion buttonFuntion)
        : image(std::move(image)), title(std::move(title)), buttonFuntion(buttonFuntion) {}

    std::string image;  // name of the icon image
    std::string title;
    ButtonFuntion buttonFuntion = ButtonFuntion::none;
};

}  // namespace lvt
