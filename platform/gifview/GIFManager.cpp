/*
 * Steps each image view through the frames of its GIF by one delayed main-loop call at a time.
 * setGifImage stores a playback record under the view, shows frame 0 and starts; schedule queues a
 * call for the current frame's delay; step advances the record, shows the next frame and schedules
 * again. The map of records is the only state, so the start, stop and query calls all go through
 * find. Keys are weak, so the manager does not keep a view alive.
 */
#include "gifview/GIFManager.h"

#include "foundation/ProcessReset.h"

namespace GIFView {

using Foundation::RunLoop;
using UIKit::UIImageView;

namespace {
std::unique_ptr<GIFManager>& sharedSlot() {
    static std::unique_ptr<GIFManager> slot;
    return slot;
}
}  // namespace

GIFManager& GIFManager::shared() {
    auto& slot = sharedSlot();
    if (!slot) {
        slot = std::make_unique<GIFManager>();
        // Registered only when a manager is made, so one made after a reset registers again.
        Foundation::ProcessReset::add("GIFView.GIFManager", [] { sharedSlot().reset(); });
    }
    return *slot;
}

// The queued calls hold a raw pointer to this manager, so they must be cancelled before it goes.
GIFManager::~GIFManager() {
    for (auto& [key, p] : playing_)
        if (p.pending)
            RunLoop::main().cancel(p.pending);
}

GIFManager::Playback* GIFManager::find(const std::shared_ptr<UIImageView>& view) {
    auto it = playing_.find(view);
    return it == playing_.end() ? nullptr : &it->second;
}

const GIFManager::Playback* GIFManager::find(const std::shared_ptr<UIImageView>& view) const {
    auto it = playing_.find(view);
    return it == playing_.end() ? nullptr : &it->second;
}

void GIFManager::setGifImage(const std::shared_ptr<UIImageView>& view, std::shared_ptr<GIFImage> gif,
                             int loopCount) {
    if (!view)
        return;
    // Entries of dead views leave the map only here. An expired key can still be erased, since
    // owner_less orders by control block and not by the pointer.
    for (auto it = playing_.begin(); it != playing_.end();) {
        if (it->first.expired()) {
            RunLoop::main().cancel(it->second.pending);
            it = playing_.erase(it);
        } else {
            ++it;
        }
    }
    // The old queued call must go first: the record is overwritten below, and its work id with it.
    stopAnimating(view);
    if (!gif || gif->frames().empty()) {
        playing_.erase(view);
        return;
    }
    auto& p = playing_[view];
    p = Playback{std::move(gif), loopCount, 0, 0, 0, false};
    view->setImage(p.gif->frames().front());
    startAnimating(view);
}

void GIFManager::startAnimating(const std::shared_ptr<UIImageView>& view) {
    auto* p = find(view);
    if (!p || p->animating)
        return;
    // Playback that used up its loops starts over. A stopped one keeps its frame and loop count,
    // and its frame gets a full delay again.
    if (p->loopCount >= 0 && p->loopsDone >= p->loopCount) {
        p->loopsDone = 0;
        p->frame = 0;
        view->setImage(p->gif->frames().front());
    }
    p->animating = true;
    schedule(view, *p);
}

void GIFManager::stopAnimating(const std::shared_ptr<UIImageView>& view) {
    auto* p = find(view);
    if (!p)
        return;
    p->animating = false;
    if (p->pending)
        RunLoop::main().cancel(p->pending);
    p->pending = 0;
}

void GIFManager::schedule(const std::shared_ptr<UIImageView>& view, Playback& p) {
    Key key = view;
    // The block holds only the weak key, so waiting does not prolong the view's life. delays()
    // must have an entry for each frame.
    p.pending = RunLoop::main().asyncAfter(p.gif->delays()[p.frame], [this, key] { step(key); });
}

void GIFManager::step(const Key& key) {
    auto view = key.lock();
    if (!view)
        return;
    auto* p = find(view);
    if (!p || !p->animating)
        return;
    p->pending = 0;
    const std::size_t count = p->gif->frames().size();
    // With 3 frames and loopCount 2, the steps show 1, 2, 0, 1, 2; the next one makes loopsDone 2
    // and returns with frame 2 still on screen. A negative loopCount skips the limit.
    if (p->frame + 1 >= count) {
        ++p->loopsDone;
        if (p->loopCount >= 0 && p->loopsDone >= p->loopCount) {
            p->animating = false;
            return;
        }
        p->frame = 0;
    } else {
        ++p->frame;
    }
    view->setImage(p->gif->frames()[p->frame]);
    schedule(view, *p);
}

bool GIFManager::isAnimating(const std::shared_ptr<UIImageView>& view) const {
    const auto* p = find(view);
    return p && p->animating;
}

std::shared_ptr<GIFImage> GIFManager::gifImage(const std::shared_ptr<UIImageView>& view) const {
    const auto* p = find(view);
    return p ? p->gif : nullptr;
}

std::optional<std::size_t> GIFManager::currentFrame(const std::shared_ptr<UIImageView>& view) const {
    const auto* p = find(view);
    return p ? std::optional<std::size_t>(p->frame) : std::nullopt;
}

std::optional<int> GIFManager::loopCount(const std::shared_ptr<UIImageView>& view) const {
    const auto* p = find(view);
    return p ? std::optional<int>(p->loopCount) : std::nullopt;
}

void setGifImage(const std::shared_ptr<UIImageView>& view, std::shared_ptr<GIFImage> gif, GIFManager& manager,
                 int loopCount) {
    manager.setGifImage(view, std::move(gif), loopCount);
}

}  // namespace GIFView
