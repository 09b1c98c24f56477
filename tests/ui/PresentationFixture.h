/*
 * Builds the window, root screen and sheet that the UI tests share, and drives time by advancing
 * the main run loop instead of waiting. Tests may swap `sheet` or its view before calling
 * present(), and afterwards reach the presentation through controller() and the recorded
 * animations through lastChange().
 */
#pragma once
// A 375 x 667 key window whose root screen has a button in its top half, and helpers to present
// through a Presenter and to find what is on screen.

#include <gtest/gtest.h>

#include <memory>

#include "foundation/RunLoop.h"
#include "ui/Presenter.h"
#include "ui/PresenterController.h"
#include "uikit/UIButton.h"
#include "uikit/UIPresentationController.h"
#include "uikit/UIViewAnimation.h"
#include "uikit/UIViewController.h"
#include "uikit/UIWindow.h"

namespace lvt::testing {

class PresentationTest : public ::testing::Test {
  protected:
    // Also called by tests inside loops: it replaces all members, so one case leaves no presented
    // sheet to the next.
    void SetUp() override {
        buttonTaps = 0;
        window = UIKit::make<UIKit::UIWindow>();
        root = UIKit::make<UIKit::UIViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        button = UIKit::make<UIKit::UIButton>(UIKit::CGRect{0, 0, 375, 300});
        button->addAction([this](UIKit::UIControl&, const UIKit::UIEvent*) { ++buttonTaps; },
                          UIKit::UIControlEventTouchUpInside);
        root->view()->addSubview(button);
        sheet = UIKit::make<UIKit::UIViewController>();
    }

    // Presents `sheet` through `presenter` and lets the transition end.
    void present(const std::shared_ptr<Presenter>& presenter, bool animated = true) {
        presenter->presentViewController(root, sheet, animated);
        settle();
    }
    // One second outlasts the default 0.4 s transition and the 0.5 s spring back of a dragged
    // sheet.
    static void settle() { Foundation::RunLoop::main().advance(1.0); }

    // Looked up through the current `sheet`, so it follows a replaced sheet; null if the
    // presentation controller is of another class.
    std::shared_ptr<PresenterController> controller() const {
        return std::dynamic_pointer_cast<PresenterController>(sheet->presentationController());
    }
    bool containerOnScreen() const {
        for (const auto& v : window->subviews())
            if (std::dynamic_pointer_cast<UIKit::UITransitionView>(v))
                return true;
        return false;
    }
    // Searches from the newest record backwards and returns the first change of that property on
    // the view, or null. `record` is written only on a match, so callers initialise it to null.
    static const UIKit::AnimatedChange* lastChange(const std::shared_ptr<UIKit::UIView>& view,
                                                   const std::string& property,
                                                   const UIKit::AnimationRecord** record = nullptr) {
        auto records = UIKit::UIViewAnimationRecorder::shared().recordsFor(view);
        for (auto it = records.rbegin(); it != records.rend(); ++it)
            if (auto c = (*it)->change(view, property)) {
                if (record)
                    *record = *it;
                return c;
            }
        return nullptr;
    }

    std::shared_ptr<UIKit::UIWindow> window;
    std::shared_ptr<UIKit::UIViewController> root;
    std::shared_ptr<UIKit::UIButton> button;
    std::shared_ptr<UIKit::UIViewController> sheet;
    int buttonTaps = 0;
};

}  // namespace lvt::testing
