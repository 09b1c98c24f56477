#pragma once
// The browse screens inside the launched app against the stub: a plain host screen pushed on the app's
// navigation that shows one page at a time and counts its parent's reloads, songs with covers served by
// the stub, and the requests the stub has seen.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "foundation/RunLoop.h"
#include "imageloader/RemoteImageLoader.h"
#include "network/TransferEngine.h"
#include "service/GlobalEntity.h"
#include "service/model/UserEntity.h"
#include "shell/BaseViewController.h"
#include "shell/ShellFixture.h"
#include "shell/SwipeNavigationController.h"
#include "support/AwaitTransfers.h"
#include "uikit/UIImage.h"
#include "uikit/UITouchInjection.h"
#include "uikit/UIWindow.h"

namespace lvt::testing {

// A full screen whose content is one child page.
struct HostScreen : BaseViewController, OnRefeshDataProtocol {
    HostScreen() { isPopup = true; }
    std::string className() const override { return "HostScreen"; }
    int reloads = 0;
    void onRefeshData() override { ++reloads; }
    void loadView() override { setView(UIKit::make<UIKit::UIView>(UIKit::CGRect{0, 0, 375, 667})); }

    void show(const std::shared_ptr<UIKit::UIViewController>& page) {
        addChild(page);
        page->view()->setFrame(view()->bounds());
        view()->addSubview(page->view());
        page->didMoveToParent(selfAs<UIKit::UIViewController>());
    }
};

class BrowseTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        launch();
        ASSERT_TRUE(app && app->rootViewController);
        ASSERT_TRUE(waitFor([&] { return player != nullptr; }, "the shared player"));
        host = UIKit::make<HostScreen>();
        host->onRefeshDataProtocol = host;
        host->loadViewIfNeeded();
    }

    // Shows `page` in the host and pushes the host.
    void open(const std::shared_ptr<UIKit::UIViewController>& page) {
        host->show(page);
        app->rootViewController->pushViewController(host, false);
        settle();
        app->window->layoutIfNeeded();
        player->calls.clear();
        stub->clearRequests();
    }

    static std::shared_ptr<SongEntity> song(const std::string& id, const std::string& catId = "2") {
        auto s = std::make_shared<SongEntity>();
        s->id = id;
        s->musicId = id;
        s->catId = catId;
        s->musicTitle = "Bài hát " + id;
        s->musicArtist = "Ca sĩ " + id;
        s->musicBitrate = "320";
        return s;
    }

    // Songs "1"… with covers and thumbnails the stub serves.
    SongList songs(int count, const std::string& catId = "2") const {
        SongList list;
        for (int i = 1; i <= count; ++i) {
            auto s = song(std::to_string(i), catId);
            s->coverImg = stub->baseUrl() + "images/covers/cover-" + std::to_string(i % 2 + 1) + ".png";
            s->previewUrl = s->coverImg;
            s->musicLength = std::to_string(180 + i * 7);
            s->musicListen = std::to_string(1500 * i);
            list.push_back(s);
        }
        return list;
    }

    static void signIn() {
        auto user = std::make_shared<UserEntity>();
        user->id = "42";
        user->username = "nguoi.nghe";
        user->setSid("sid-42");
        user->isUpdated = true;
        GlobalEntity::setCurrentUser(user);
    }

    // The requests the stub has received at `path`, once everything sent before has arrived: what the
    // app has posted to itself runs first, then every request sent is answered (a reply that has begun
    // comes from a request the stub has logged).
    std::vector<stub::LoggedRequest> sentTo(const std::string& path) {
        Foundation::RunLoop::main().runUntilIdle();
        waitFor([] { return Foundation::TransferEngine::unansweredCount() == 0; },
                "the replies on their way");
        std::vector<stub::LoggedRequest> found;
        for (const auto& r : stub->requests()) {
            if (r.path == path) {
                found.push_back(r);
            }
        }
        return found;
    }

    // Writes the window's picture to <test folder>/pictures/<name>.png.
    void writePicture(const std::string& name) const {
        settleImages();
        auto picture = app->window->snapshot(2);
        ASSERT_TRUE(picture);
        const auto folder = std::filesystem::current_path() / "pictures";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / (name + ".png"), std::ios::binary)
            << UIKit::UIImagePNGRepresentation(*UIKit::UIImage::fromCGImage(picture));
    }

    // Lets the covers arrive and fade in.
    static void settleImages() {
        if (auto delegate = AppDelegate::shared(); delegate && delegate->window) {
            delegate->window->layoutIfNeeded();
        }
        waitFor([] { return ImageLoader::RemoteImageLoader::shared()->pendingCount() == 0; }, "the covers");
        settle(1.0);
    }

    std::shared_ptr<HostScreen> host;
};

}  // namespace lvt::testing
