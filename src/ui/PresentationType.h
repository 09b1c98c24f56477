#pragma once
// Where a presented view goes and how large it is: each case implies a width, a height and a position
// (dynamic takes its size from the presented view's compressed fitting size).

#include <optional>

#include "ui/ModalCenterPosition.h"
#include "ui/ModalSize.h"

namespace lvt {

class PresentationType {
  public:
    enum class Kind { dynamic, custom, alert, popup, topHalf, bottomHalf, fullScreen };

    static PresentationType dynamic(ModalCenterPosition center) {
        return {Kind::dynamic, ModalSize::full(), ModalSize::full(), center};
    }
    static PresentationType custom(ModalSize width, ModalSize height, ModalCenterPosition center) {
        return {Kind::custom, width, height, center};
    }
    // 270 x 180, centred.
    static PresentationType alert() {
        return {Kind::alert, ModalSize::custom(270), ModalSize::custom(180), ModalCenterPosition::center()};
    }
    static PresentationType popup() {
        return {Kind::popup, ModalSize::defaultSize(), ModalSize::defaultSize(),
                ModalCenterPosition::center()};
    }
    static PresentationType topHalf() {
        return {Kind::topHalf, ModalSize::full(), ModalSize::half(), ModalCenterPosition::topCenter()};
    }
    static PresentationType bottomHalf() {
        return {Kind::bottomHalf, ModalSize::full(), ModalSize::half(), ModalCenterPosition::bottomCenter()};
    }
    static PresentationType fullScreen() {
        return {Kind::fullScreen, ModalSize::full(), ModalSize::full(), ModalCenterPosition::center()};
    }

    Kind kind() const { return kind_; }
    // The implied width and height; none for dynamic, whose size comes from the presented view.
    std::optional<ModalSize> width() const;
    std::optional<ModalSize> height() const;
    ModalCenterPosition position() const { return position_; }

    // Any dynamic equals any dynamic; other cases compare their case and values.
    friend bool operator==(const PresentationType& a, const PresentationType& b);

  private:
    PresentationType(Kind kind, ModalSize w, ModalSize h, ModalCenterPosition c)
        : kind_(kind), width_(w), height_(h), position_(c) {}
    Kind kind_;
    ModalSize width_;
    ModalSize height_;
    ModalCenterPosition position_;
};

}  // namespace lvt
