#include "ui/CheckConnectView.h"

namespace lvt {

void CheckConnectView::btnReloadData(UIKit::UIButton&) {
    if (auto receiver = onReloadDataProtocol.lock())
        receiver->onReloadData();
}

}  // namespace lvt
