#pragma once
// Keeps one platform background task alive while any of several overlapping needs lasts: begins are
// counted, and the task ends when the ends have brought the count back to zero, or when the platform
// expires it (the count then stays, and a later begin starts a new task that counts on from there).

#include <functional>
#include <memory>
#include <optional>

#include "uikit/UIApplication.h"

namespace lvt {

// Where background tasks are begun and ended.
class BackgroundTaskCreator {
  public:
    virtual ~BackgroundTaskCreator() = default;
    virtual UIKit::UIBackgroundTaskIdentifier beginBackgroundTask(
        std::function<void()> expirationHandler) = 0;
    virtual void endBackgroundTask(UIKit::UIBackgroundTaskIdentifier identifier) = 0;
};

// The shared application object as a task creator.
class ApplicationBackgroundTaskCreator : public BackgroundTaskCreator {
  public:
    UIKit::UIBackgroundTaskIdentifier beginBackgroundTask(std::function<void()> expirationHandler) override {
        return UIKit::UIApplication::shared().beginBackgroundTask(std::move(expirationHandler));
    }
    void endBackgroundTask(UIKit::UIBackgroundTaskIdentifier identifier) override {
        UIKit::UIApplication::shared().endBackgroundTask(identifier);
    }
};

class BackgroundHandler : public std::enable_shared_from_this<BackgroundHandler> {
  public:
    // Without a creator, the shared application object.
    static std::shared_ptr<BackgroundHandler> make(std::shared_ptr<BackgroundTaskCreator> creator = nullptr);
    // Ends a running task, whatever the count: nothing could end it later.
    ~BackgroundHandler();
    BackgroundHandler(const BackgroundHandler&) = delete;
    BackgroundHandler& operator=(const BackgroundHandler&) = delete;

    // Counts one need; true when it started a platform task.
    bool beginBackgroundTask();
    // Ends one need; true when it ended the platform task. Nothing happens without a running task.
    bool endBackgroundTask();

    const std::shared_ptr<BackgroundTaskCreator>& backgroundTaskCreator() const { return creator_; }
    const std::optional<UIKit::UIBackgroundTaskIdentifier>& taskIdentifier() const { return taskIdentifier_; }
    int counter() const { return counter_; }

  private:
    explicit BackgroundHandler(std::shared_ptr<BackgroundTaskCreator> creator)
        : creator_(std::move(creator)) {}
    void taskExpired();

    std::shared_ptr<BackgroundTaskCreator> creator_;
    std::optional<UIKit::UIBackgroundTaskIdentifier> taskIdentifier_;
    int counter_ = 0;
};

}  // namespace lvt
