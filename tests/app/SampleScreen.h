#pragma once
// The sample app launched in a test: its key window with a search field, a status line, a pause button
// and a scroll view of song rows.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SampleAppDelegate.h"
#include "ScreenDump.h"
#include "foundation/RunLoop.h"
#include "uikit/UIApplication.h"
#include "uikit/UILabel.h"
#include "uikit/UIScrollView.h"
#include "uikit/UIViewController.h"
#include "uikit/UIWindow.h"

namespace lvt::testing {

class SampleScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        delegate = std::make_shared<SampleAppDelegate>();
        UIKit::UIApplication::shared().setDelegate(delegate);
        ASSERT_TRUE(UIKit::UIApplication::shared().simulateLaunch());
        Foundation::RunLoop::main().runUntilIdle();
    }
    std::string status() const { return delegate->status()->text().value_or(""); }
    std::shared_ptr<UIKit::UIScrollView> list() const {
        for (const auto& view : delegate->window->rootViewController()->view()->subviews())
            if (auto scroll = std::dynamic_pointer_cast<UIKit::UIScrollView>(view))
                return scroll;
        return nullptr;
    }
    // The number the screen gives the first element of class `className`.
    static long numberOf(const std::string& className) {
        ScreenDump dump(UIKit::UIApplication::shared().keyWindow());
        for (std::size_t n = 1; n <= dump.elementCount(); ++n)
            if (dump.element(static_cast<long>(n))->className() == className)
                return static_cast<long>(n);
        return 0;
    }

    std::shared_ptr<SampleAppDelegate> delegate;
};

}  // namespace lvt::testing
