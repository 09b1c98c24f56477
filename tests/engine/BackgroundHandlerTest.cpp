// Counted background tasks on the application object.

#include <gtest/gtest.h>

#include "engine/BackgroundHandler.h"

namespace lvt {
namespace {

using UIKit::UIApplication;

// Checks that nested begin and end calls share one background task on the application object. The
// handler counts the calls and holds at most one task identifier; begin and end return true only
// when they really start or end a task. Count and identifier can part ways when the system expires
// the task. The application is shared between the tests, so each must leave no task active for the
// absolute counts to hold.
TEST(BackgroundHandler, KeepsOneTaskWhileBeginsOutnumberEnds) {
    auto& app = UIApplication::shared();
    auto handler = BackgroundHandler::make();
    EXPECT_TRUE(handler->beginBackgroundTask());
    EXPECT_FALSE(handler->beginBackgroundTask());
    EXPECT_EQ(app.activeBackgroundTaskCount(), 1u);
    EXPECT_EQ(handler->counter(), 2);

    EXPECT_FALSE(handler->endBackgroundTask());
    EXPECT_EQ(app.activeBackgroundTaskCount(), 1u);
    EXPECT_TRUE(handler->endBackgroundTask());
    EXPECT_EQ(app.activeBackgroundTaskCount(), 0u);
    EXPECT_EQ(handler->taskIdentifier(), std::nullopt);

    // Surplus ends are ignored and never make the count negative.
    EXPECT_FALSE(handler->endBackgroundTask());
    EXPECT_EQ(handler->counter(), 0);
}

TEST(BackgroundHandler, AnExpiredTaskEndsButItsCountStays) {
    auto& app = UIApplication::shared();
    auto handler = BackgroundHandler::make();
    handler->beginBackgroundTask();
    // Copied before expiry, because the handler clears its identifier then.
    const auto first = *handler->taskIdentifier();
    app.expireBackgroundTask(first);
    EXPECT_FALSE(app.isBackgroundTaskActive(first));
    EXPECT_EQ(handler->taskIdentifier(), std::nullopt);
    EXPECT_EQ(handler->counter(), 1);

    // The count is still 1, but no task is running, so this call starts a new one and raises the
    // count to 2.
    EXPECT_TRUE(handler->beginBackgroundTask());
    EXPECT_EQ(handler->counter(), 2);
    const auto second = *handler->taskIdentifier();
    EXPECT_NE(second, first);
    // Takes the count from 2 to 1. The begin from before the expiry still needs its own end, so
    // the new task keeps running.
    EXPECT_FALSE(handler->endBackgroundTask());
    EXPECT_TRUE(app.isBackgroundTaskActive(second));
    EXPECT_TRUE(handler->endBackgroundTask());
    EXPECT_FALSE(app.isBackgroundTaskActive(second));
}

TEST(BackgroundHandler, DestructionEndsTheRunningTaskWhateverTheCount) {
    auto& app = UIApplication::shared();
    {
        auto handler = BackgroundHandler::make();
        handler->beginBackgroundTask();
        handler->beginBackgroundTask();
        handler->beginBackgroundTask();
    }
    // Leaving the block destroys the handler with its count at 3; the one shared task ends without
    // matching end calls.
    EXPECT_EQ(app.activeBackgroundTaskCount(), 0u);
}

}  // namespace
}  // namespace lvt
