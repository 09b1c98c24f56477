#include "shell/ShellFactory.h"

#include "foundation/ProcessReset.h"
#include "shell/AudioSmallViewBase.h"
#include "shell/DowloadingViewControllerBase.h"
#include "shell/LoginViewControllerBase.h"
#include "shell/PlayerMp3ViewControllerBase.h"
#include "shell/SearchViewControllerBase.h"
#include "shell/SongLikeServiceBase.h"

namespace lvt {

ShellFactory& ShellFactory::shared() {
    static std::unique_ptr<ShellFactory> instance;
    if (!instance) {
        instance = std::make_unique<ShellFactory>();
        Foundation::ProcessReset::add("shell.ShellFactory", [] { instance.reset(); });
    }
    return *instance;
}

std::shared_ptr<PlayerMp3ViewControllerBase> ShellFactory::makePlayerMp3(
    const std::shared_ptr<BaseViewController>& parent) const {
    return playerMp3ViewController ? playerMp3ViewController(parent) : nullptr;
}

std::shared_ptr<AudioSmallViewBase> ShellFactory::makeAudioSmallView(const UIKit::CGRect& frame) const {
    return audioSmallView ? audioSmallView(frame) : nullptr;
}

std::shared_ptr<DowloadingViewControllerBase> ShellFactory::makeDowloadingViewController() const {
    return dowloadingViewController ? dowloadingViewController() : nullptr;
}

std::shared_ptr<SongLikeServiceBase> ShellFactory::makeSongLikeService() const {
    return songLikeService ? songLikeService() : nullptr;
}

std::shared_ptr<SearchViewControllerBase> ShellFactory::makeSearchViewController() const {
    if (searchViewController)
        return searchViewController();
    auto placeholder = UIKit::make<SearchViewControllerBase>();
    placeholder->setTitle("Tìm kiếm");
    return placeholder;
}

std::shared_ptr<LoginViewControllerBase> ShellFactory::makeLoginViewController() const {
    if (loginViewController)
        return loginViewController();
    auto placeholder = UIKit::make<LoginViewControllerBase>();
    placeholder->setTitle("Đăng nhập");
    return placeholder;
}

}  // namespace lvt
