/*
 * Shares one platform task among overlapping needs through a counter and an optional identifier.
 * Two begins followed by two ends return true, false, false, true: only the first begin and the
 * last end reach the creator.
 */
#include "engine/BackgroundHandler.h"

namespace lvt {

std::shared_ptr<BackgroundHandler> BackgroundHandler::make(std::shared_ptr<BackgroundTaskCreator> creator) {
    if (!creator)
        creator = std::make_shared<ApplicationBackgroundTaskCreator>();
    return std::shared_ptr<BackgroundHandler>(new BackgroundHandler(std::move(creator)));
}

BackgroundHandler::~BackgroundHandler() {
    // Other needs may still be counted, in which case the call only lowers the counter and the
    // task is ended directly.
    if (!endBackgroundTask() && taskIdentifier_) {
        if (*taskIdentifier_ != UIKit::UIBackgroundTaskInvalid)
            creator_->endBackgroundTask(*taskIdentifier_);
    }
}

bool BackgroundHandler::beginBackgroundTask() {
    ++counter_;
    if (taskIdentifier_)
        return false;
    // A weak pointer keeps the expiration handler from prolonging this object's life.
    std::weak_ptr<BackgroundHandler> weak = weak_from_this();
    taskIdentifier_ = creator_->beginBackgroundTask([weak] {
        if (auto handler = weak.lock())
            handler->taskExpired();
    });
    return true;
}

bool BackgroundHandler::endBackgroundTask() {
    if (!taskIdentifier_)
        return false;
    --counter_;
    if (counter_ != 0)
        return false;
    // An invalid identifier still occupies the slot for counting, but the platform has no task to
    // end for it.
    if (*taskIdentifier_ != UIKit::UIBackgroundTaskInvalid)
        creator_->endBackgroundTask(*taskIdentifier_);
    taskIdentifier_.reset();
    return true;
}

void BackgroundHandler::taskExpired() {
    if (!taskIdentifier_)
        return;
    creator_->endBackgroundTask(*taskIdentifier_);
    taskIdentifier_.reset();
}

}  // namespace lvt
