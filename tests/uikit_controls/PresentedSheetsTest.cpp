/*
 * Presents a share sheet and an alert from a root controller and closes them through their
 * simulate methods, as a user would. Both tests check that a simulated choice is refused when it
 * cannot apply, and that handlers run with the right outcome. The alert is presented with
 * animation, so the main run loop has to be advanced before its effects are read.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/RunLoop.h"
#include "uikit/UIActivityViewController.h"
#include "uikit/UIAlertController.h"
#include "uikit/UIWindow.h"

using namespace UIKit;

namespace {

// The window goes out through the reference so that the caller keeps it alive for the whole test.
std::shared_ptr<UIViewController> screenInWindow(std::shared_ptr<UIWindow>& window) {
    window = make<UIWindow>(CGRect{0, 0, 320, 480});
    auto root = make<UIViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    return root;
}

}  // namespace

TEST(ShareSheet, IsPresentedWithItsItemsAndCompletedByTheTest) {
    std::shared_ptr<UIWindow> window;
    auto root = screenInWindow(window);

    auto sheet = make<UIActivityViewController>(std::vector<std::string>{"https://example.test/song/1"});
    sheet->popoverPresentationController().sourceView = root->view();
    std::vector<std::string> outcome;
    sheet->completionWithItemsHandler = [&](const std::optional<std::string>& type, bool completed) {
        outcome.push_back(type.value_or("none") + (completed ? " completed" : " cancelled"));
    };
    EXPECT_FALSE(sheet->simulateCompletion("copy")) << "not presented yet";

    root->present(sheet, false);
    EXPECT_EQ(root->presentedViewController(), sheet);
    EXPECT_EQ(sheet->activityItems(), (std::vector<std::string>{"https://example.test/song/1"}));
    EXPECT_EQ(sheet->popoverPresentationController().sourceView.lock(), root->view());

    // No activity type stands for closing the sheet without a choice, so the handler gets
    // completed as false. The single entry in outcome also shows that the refused call before
    // presenting did not reach the handler.
    EXPECT_TRUE(sheet->simulateCompletion(std::nullopt));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(outcome, (std::vector<std::string>{"none cancelled"}));
}

TEST(Alert, ShowsItsTextsAndRunsTheTappedActionAfterClosing) {
    std::shared_ptr<UIWindow> window;
    auto root = screenInWindow(window);
    auto alert = make<UIAlertController>("Scanning not supported", "Use a device with a camera.",
                                         UIAlertControllerStyle::alert);
    std::vector<std::string> tapped;
    alert->addAction(UIAlertAction::make("OK", UIAlertActionStyle::defaultStyle, [&](const UIAlertAction& a) {
        // Looks at the presentation at the moment the handler runs, which is how the test tells
        // the order of closing and action.
        tapped.push_back(a.title() + (root->presentedViewController() ? " while shown" : " after closing"));
    }));

    root->present(alert, true);
    Foundation::RunLoop::main().advance(1);
    EXPECT_NE(window->dump().find("\"Scanning not supported / Use a device with a camera. [OK]\""),
              std::string::npos)
        << window->dump();
    // An unknown title is refused and leaves the alert up, so OK can still be tapped.
    EXPECT_FALSE(alert->simulateTapAction("Cancel"));

    EXPECT_TRUE(alert->simulateTapAction("OK"));
    // Gives the closing animation time to finish, since the handler is expected after it.
    Foundation::RunLoop::main().advance(1);
    EXPECT_EQ(tapped, (std::vector<std::string>{"OK after closing"}));
}
