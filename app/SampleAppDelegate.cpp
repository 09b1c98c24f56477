/*
 * Builds the sample screen in code when the app launches, then serves its table as data source and
 * delegate. The button, the field and the rows all report to one status label: the first two
 * through closures, the rows through the label kept as a member.
 */
#include "SampleAppDelegate.h"

#include <string>

#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UITextField.h"
#include "uikit/UIViewController.h"
#include "uikit/UIWindow.h"

namespace lvt {

using namespace UIKit;

bool SampleAppDelegate::didFinishLaunching(UIApplication&, const UserInfoDictionary&) {
    window = make<UIWindow>();
    window->setBackgroundColor(UIColor::white());
    auto root = make<UIViewController>();
    window->setRootViewController(root);
    auto view = root->view();
    const double width = window->bounds().size.width;
    const double height = window->bounds().size.height;

    auto title = make<UILabel>(CGRect{16, 24, width - 32, 32});
    title->setText("Lyravontel");
    view->addSubview(title);

    auto field = make<UITextField>(CGRect{16, 64, width - 32, 36});
    field->placeholder = "Tìm kiếm";
    view->addSubview(field);

    // Kept as a member because didSelectRowAt writes to it, so the screen must be built before a
    // row can be touched.
    status_ = make<UILabel>(CGRect{16, 108, width - 132, 36});
    status_->setText("Sẵn sàng");
    view->addSubview(status_);

    // On a window 375 wide the status ends at 259 and the button runs from 267 to 359: a gap of 8,
    // and 16 left at the edge.
    auto button = make<UIButton>(CGRect{width - 108, 108, 92, 36});
    button->setTitle("Tạm dừng");
    view->addSubview(button);

    auto list = make<UITableView>(CGRect{0, 152, width, height - 152});
    list->setRowHeight(rowHeight);
    // The same identifier must be used in cellForRowAt.
    list->registerClass<UITableViewCell>("song");
    // Requires that a shared_ptr already owns the delegate.
    auto self = std::static_pointer_cast<SampleAppDelegate>(shared_from_this());
    list->setDataSource(self);
    list->setDelegate(self);
    view->addSubview(list);

    // The controls keep these closures, so they hold the label weakly; once it is gone, a message
    // is dropped.
    std::weak_ptr<UILabel> status = status_;
    auto say = [status](const std::string& text) {
        if (auto label = status.lock())
            label->setText(text);
    };
    button->addAction([say](UIControl&, const UIEvent*) { say("Đã tạm dừng"); }, UIControlEventTouchUpInside);
    field->addAction(
        [say](UIControl& sender, const UIEvent*) { say("Tìm: " + static_cast<UITextField&>(sender).text()); },
        UIControlEventEditingDidEndOnExit);
    // Comes last, so that the window is complete when it becomes the key window, the one
    // ScreenActions works on.
    window->makeKeyAndVisible();
    return true;
}

std::shared_ptr<UITableViewCell> SampleAppDelegate::cellForRowAt(UITableView& table,
                                                                 const IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell("song", indexPath);
    auto label = std::dynamic_pointer_cast<UILabel>(cell->contentView()->viewWithTag(1));
    // A reused cell still has its label, found by tag 1; adding one each time would stack labels.
    // The text is set for both kinds, as a reused label shows its former row.
    if (!label) {
        label = make<UILabel>(CGRect{16, 0, table.bounds().size.width - 32, rowHeight});
        label->setTag(1);
        cell->contentView()->addSubview(label);
    }
    label->setText("Bài hát " + std::to_string(indexPath.row + 1));
    return cell;
}

void SampleAppDelegate::didSelectRowAt(UITableView&, const IndexPath& indexPath) {
    status_->setText("Đang phát: Bài hát " + std::to_string(indexPath.row + 1));
}

}  // namespace lvt
