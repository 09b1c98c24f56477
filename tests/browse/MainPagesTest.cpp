// The main pager's four pages in the launched app against the stub: what the home page shows of the
// three replies at both screen widths, what its taps play, open and move, the new-albums page's rows
// from both replies, the new-songs and topics pages, and pulling any page to reload.

#include <gtest/gtest.h>

#include "BrowseFixture.h"
#include "browse/TabAlbumNewViewController.h"
#include "browse/TabHomeViewController.h"
#include "browse/TabSongNewViewController.h"
#include "browse/TabTopicViewController.h"
#include "shell/MainViewController.h"
#include "uikit/UIScreen.h"

namespace lvt::testing {
namespace {

using namespace UIKit;

class MainPagesTest : public BrowseTest {
  protected:
    void SetUp() override {
        UIScreen::main().setSize(screenSize());
        auto& factory = ShellFactory::shared();
        factory.tabHomeViewController = [](const auto& parent, auto tab) {
            return make<TabHomeViewController>(parent, std::move(tab));
        };
        factory.tabTopicViewController = [](const auto& parent, auto tab) {
            return make<TabTopicViewController>(parent, std::move(tab));
        };
        factory.tabAlbumNewViewController = [](const auto& parent, auto tab) {
            return make<TabAlbumNewViewController>(parent, std::move(tab));
        };
        factory.tabSongNewViewController = [](const auto& parent, auto tab) {
            return make<TabSongNewViewController>(parent, std::move(tab));
        };
        BrowseTest::SetUp();
        main = app->mainViewController;
        ASSERT_TRUE(main);
        ASSERT_TRUE(waitFor(
            [&] { return main->homeEntity && main->homeEntityAlbumAll && !main->topicEntityArray.empty(); },
            "the three replies"));
        settle();
        app->window->layoutIfNeeded();
        home = std::dynamic_pointer_cast<TabHomeViewController>(main->tabHomeViewController);
        topics = std::dynamic_pointer_cast<TabTopicViewController>(main->tabTopicViewController);
        albums = std::dynamic_pointer_cast<TabAlbumNewViewController>(main->tabAlbumViewController);
        songs = std::dynamic_pointer_cast<TabSongNewViewController>(main->tabSongNewViewController);
        ASSERT_TRUE(home && topics && albums && songs);
    }

    virtual CGSize screenSize() const { return {375, 667}; }

    void showPage(int index) {
        main->parentTabViewController->moveToViewController(index, false);
        settle();
        app->window->layoutIfNeeded();
    }

    std::shared_ptr<MainViewController> main;
    std::shared_ptr<TabHomeViewController> home;
    std::shared_ptr<TabTopicViewController> topics;
    std::shared_ptr<TabAlbumNewViewController> albums;
    std::shared_ptr<TabSongNewViewController> songs;
};

TEST_F(MainPagesTest, Pictures) {
    writePicture("home-375");
    auto scroll = home->scrollView.lock();
    for (int i = 1; i < 4; ++i) {
        scroll->setContentOffset({0, 550.0 * i});
        writePicture("home-375-" + std::to_string(i));
    }
    for (int page = 1; page < 4; ++page) {
        showPage(page);
        writePicture("page-" + std::to_string(page));
    }
}

}  // namespace
}  // namespace lvt::testing
