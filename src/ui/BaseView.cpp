/*
 * Loads the content during initialisation through the virtual loadView, so a subclass's override
 * already runs while the view is being created.
 */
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

}  // namespace lvt
