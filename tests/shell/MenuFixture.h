#pragma once
// The shell launched against the stub with the left menu built, the secure store in the test's data
// folder, and helpers to find, show and tap the menu's rows.

#include <memory>
#include <string>

#include "ShellFixture.h"
#include "foundation/Log.h"
#include "security/FileSecureStore.h"
#include "security/Keychain.h"
#include "shell/LeftMenuViewController.h"
#include "sidedrawer/SideDrawerController.h"
#include "uikit/UITouchInjection.h"

namespace lvt::testing {

class MenuTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        Security::Keychain::setStore(
            std::make_shared<Security::FileSecureStore>(testDataFolder() / "Library" / "Keychain"));
    }

    // Launches and waits until the menu is built from the genre reply (or keeps the built-in genres)
    // and the restore's requests have ended.
    void launchMenu() {
        Foundation::LogCapture log;
        launch();
        menu = app->leftViewController;
        waitForGenres(log);
        settle();
    }
    // Until the genre reply has been taken or refused.
    static void waitForGenres(const Foundation::LogCapture& log) {
        waitFor([&] { return log.contains("genres from the service"); }, "the genre reply");
    }

    std::shared_ptr<SubMenuEntity> rowOf(const std::string& key) const {
        for (const auto& section : menu->menuList)
            for (const auto& row : section->menuSubList)
                if (row->menuValue == key)
                    return row;
        return nullptr;
    }

    UIKit::IndexPath pathOf(const std::string& key) const {
        for (std::size_t s = 0; s < menu->menuList.size(); ++s)
            for (std::size_t r = 0; r < menu->menuList[s]->menuSubList.size(); ++r)
                if (menu->menuList[s]->menuSubList[r]->menuValue == key)
                    return UIKit::IndexPath::forRow(static_cast<long>(r), static_cast<long>(s));
        ADD_FAILURE() << "no row " << key;
        return UIKit::IndexPath{0, 0};
    }

    std::vector<std::string> titlesOf(std::size_t section) const {
        std::vector<std::string> titles;
        for (const auto& row : menu->menuList.at(section)->menuSubList)
            titles.push_back(row->menuName);
        return titles;
    }

    // Opens the drawer, brings the row into view and taps it.
    void tapRow(const std::string& key) {
        auto drawer = app->sideDrawerController();
        drawer->showLeftView(false);
        settle(0.5);
        auto table = menu->menuTable();
        auto path = pathOf(key);
        table->scrollToRow(path, UIKit::UITableViewScrollPosition::middle, false);
        table->layoutIfNeeded();
        auto cell = table->cellForRow(path);
        ASSERT_TRUE(cell) << key;
        EXPECT_TRUE(UIKit::TouchInjector::tap(cell)) << key;
        settle(1);
    }

    std::string hudText() const {
        auto hud = ProcessView::sharedHud();
        return hud ? hud->dump() : std::string();
    }

    std::shared_ptr<LeftMenuViewController> menu;
};

}  // namespace lvt::testing
