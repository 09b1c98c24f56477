#pragma once
// The app shell launched against the stub with the account screens in their slots, and helpers to open
// a screen from the left menu, type into fields, tap and read the toast.

#include <memory>
#include <string>
#include <vector>

#include "account/LoginService.h"
#include "account/LoginViewController.h"
#include "account/SettingViewController.h"
#include "foundation/UserDefaults.h"
#include "network/TransferEngine.h"
#include "shell/MenuFixture.h"
#include "shell/SwipeNavigationController.h"
#include "uikit/UITouchInjection.h"

namespace lvt::testing {

class AccountScreenTest : public MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        auto& factory = ShellFactory::shared();
        factory.loginService = [] { return LoginService::shared(); };
        factory.loginViewController = [] { return UIKit::make<LoginViewController>(); };
        factory.settingViewController = [] { return UIKit::make<SettingViewController>(); };
    }

    // Toasts and transitions still on the clock end before the app goes.
    void TearDown() override {
        settle(5);
        MenuTest::TearDown();
    }

    // Launches and opens the menu row `key`; the screen on top afterwards.
    template <class Screen>
    std::shared_ptr<Screen> openFromMenu(const std::string& key) {
        launchMenu();
        tapRow(key);
        settle();
        auto screen = std::dynamic_pointer_cast<Screen>(top());
        EXPECT_TRUE(screen) << key;
        return screen;
    }

    std::shared_ptr<UIKit::UIViewController> top() const {
        return app->rootViewController->topViewController();
    }

    static void tap(const std::shared_ptr<UIKit::UIView>& view) {
        ASSERT_TRUE(view);
        EXPECT_TRUE(UIKit::TouchInjector::tap(view));
        settle();
    }

    static void type(const std::weak_ptr<UIKit::UITextField>& field, const std::string& text) {
        auto f = field.lock();
        ASSERT_TRUE(f);
        UIKit::TouchInjector::tap(f);
        f->setText("");
        f->simulateTyping(text);
    }

    // The requests the stub received at `path`, once everything sent before has arrived.
    std::vector<stub::LoggedRequest> sentTo(const std::string& path) {
        // Every request sent is answered first (a reply that has begun comes from a request the stub
        // has logged).
        waitFor([] { return Foundation::TransferEngine::unansweredCount() == 0; },
                "the replies on their way");
        std::vector<stub::LoggedRequest> found;
        for (const auto& r : stub->requests())
            if (r.path == path)
                found.push_back(r);
        return found;
    }

    static std::string defaultsText(const std::string& key) {
        return Foundation::UserDefaults::standard().string(key).value_or("");
    }
};

}  // namespace lvt::testing
