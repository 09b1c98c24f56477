/*
 * Holds one process-wide strong reference to a video layer view, which stays alive at least until
 * the setter replaces it or a process reset drops it.
 */
#include "shell/PlayerViewBase.h"

#include "foundation/ProcessReset.h"

namespace lvt {

namespace {
std::shared_ptr<PlayerViewBase>& current() {
    static std::shared_ptr<PlayerViewBase> view = [] {
        // Inside the static's initialiser, so the hook is registered once, at first use.
        Foundation::ProcessReset::add("shell.currentVideoPlayerView", [] { current().reset(); });
        return std::shared_ptr<PlayerViewBase>();
    }();
    return view;
}
}  // namespace

std::shared_ptr<PlayerViewBase> PlayerViewBase::currentVideoPlayerView() {
    return current();
}

void PlayerViewBase::setCurrentVideoPlayerView(const std::shared_ptr<PlayerViewBase>& view) {
    current() = view;
}

}  // namespace lvt
