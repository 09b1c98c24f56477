/*
 * Gives out a presentation's implied size and compares presentations.
 */
#include "ui/PresentationType.h"

namespace lvt {

std::optional<ModalSize> PresentationType::width() const {
    // The factory fills in full sizes for dynamic merely as placeholders, so they are withheld.
    if (kind_ == Kind::dynamic)
        return std::nullopt;
    return width_;
}

std::optional<ModalSize> PresentationType::height() const {
    if (kind_ == Kind::dynamic)
        return std::nullopt;
    return height_;
}

bool operator==(const PresentationType& a, const PresentationType& b) {
    if (a.kind_ != b.kind_)
        return false;
    // Alert, popup, the halves and fullScreen have fixed values, so their kind settles equality.
    if (a.kind_ == PresentationType::Kind::custom)
        return a.width_ == b.width_ && a.height_ == b.height_ && a.position_ == b.position_;
    return true;
}

}  // namespace lvt
