#include "ui/BaseView.h"

#include "ui/ViewExtensions.h"

namespace lvt {

void BaseView::didInit() {
    UIView::didInit();
    loadView();
}

void BaseView::loadView() {
    auto content = loadFromNib(selfAs<UIView>());
    content->setFrame(bounds());
    addSubview(content);
    appDelegate = UIKit::UIApplication::shared().delegate();
    processView = std::make_shared<ProcessView>(selfAs<UIView>());
}

void BaseView::registerInterfaceFile(const std::string& name, UIKit::UINib::Builder builder) {
    if (!UIKit::UINib::hasBuilder(name))
        UIKit::UINib::registerBuilder(name, std::move(builder));
}

}  // namespace lvt
