#pragma once
// A 375 x 667 key window with a root screen, the host of the components under test.

#include <gtest/gtest.h>

#include <memory>

#include "foundation/RunLoop.h"
#include "uikit/UIViewController.h"
#include "uikit/UIWindow.h"

namespace lvt::testing {

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = UIKit::make<UIKit::UIWindow>();
        root = UIKit::make<UIKit::UIViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    static void settle(double seconds = 1.0) { Foundation::RunLoop::main().advance(seconds); }

    std::shared_ptr<UIKit::UIWindow> window;
    std::shared_ptr<UIKit::UIViewController> root;
};

}  // namespace lvt::testing
