// Reachability over the injected provider: the status rules, the notifier and its lifetime.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "service/Reachability.h"
#include "support/TestSupport.h"
#include "systemconfiguration/InjectedReachabilityProvider.h"

namespace lvt {
namespace {

using namespace SystemConfiguration;
using Status = Reachability::NetworkStatus;

// Drives reachability through an injected provider, so that the tests decide the flags, failed
// reads and failed creation. The fixture installs a new provider before each test, and the
// instances a test makes then work on it. Status is checked by asking directly, while changes
// travel from the provider through the main run loop to the notification centre. Nothing is
// delivered unless a test runs that loop, and two tests use this to control the timing.
class ReachabilityTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Starts out as plainly reachable, so setting the flags to 0 is a real change in the
        // notifier tests.
        provider = std::make_shared<InjectedReachabilityProvider>(kSCNetworkReachabilityFlagsReachable);
        ReachabilityProvider::setCurrent(provider);
    }
    std::shared_ptr<InjectedReachabilityProvider> provider;
};

TEST_F(ReachabilityTest, StatusFromFlags) {
    constexpr auto R = kSCNetworkReachabilityFlagsReachable;
    constexpr auto T = kSCNetworkReachabilityFlagsTransientConnection;
    constexpr auto C = kSCNetworkReachabilityFlagsConnectionRequired;
    constexpr auto W = kSCNetworkReachabilityFlagsIsWWAN;
    struct Case {
        SCNetworkReachabilityFlags flags;
        // Matters only together with the WWAN flag: R | W is reachable when this is true and not
        // reachable when it is false. R | T | C is down, though R with just one of T and C still
        // counts as WiFi.
        bool onWWAN;
        Status expected;
    } cases[] = {
        {R, true, Status::reachableViaWiFi},     {R | W, true, Status::reachableViaWWAN},
        {R | W, false, Status::notReachable},    {R | T | C, true, Status::notReachable},
        {R | T, true, Status::reachableViaWiFi}, {R | C, true, Status::reachableViaWiFi},
        {0, true, Status::notReachable},         {W, true, Status::notReachable},
    };
    // One instance serves all the rows, so each call must work from the present flags and may not
    // keep an earlier answer.
    auto reachability = Reachability::make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        provider->setFlags(c.flags);
        reachability->reachableOnWWAN = c.onWWAN;
        EXPECT_EQ(reachability->currentStatus(), c.expected);
    }
}

TEST_F(ReachabilityTest, FailedReads) {
    auto reachability = Reachability::make();
    // An entry of true makes the read at that position fail.
    provider->scriptReads({true});
    EXPECT_EQ(reachability->currentStatus(), Status::notReachable) << "the first read fails";
    // The flags are still plainly reachable, which would mean WiFi; the WWAN result comes from the
    // failed second read alone.
    provider->scriptReads({false, true});
    EXPECT_EQ(reachability->currentStatus(), Status::reachableViaWWAN) << "only the second read fails";

    // Set before the next instance is made. That instance is still returned and can be used, but
    // it has nothing to watch.
    provider->setCreationFails(true);
    auto withoutTarget = Reachability::make();
    EXPECT_EQ(withoutTarget->currentStatus(), Status::notReachable);
    EXPECT_FALSE(withoutTarget->startNotifier());
    EXPECT_FALSE(withoutTarget->notifierRunning());
}

TEST_F(ReachabilityTest, ChangesArePostedOnTheMainThreadInOrder) {
    auto reachability = Reachability::make();
    std::vector<Status> seen;
    auto token = Foundation::NotificationCenter::defaultCenter().addObserver(
        Reachability::changedNotification, reachability.get(), [&](const Foundation::Notification&) {
            EXPECT_TRUE(Foundation::RunLoop::main().isMainThread());
            // Reads the status at delivery, so each change below is awaited before the next is
            // made; otherwise two notifications could record the same later state.
            seen.push_back(reachability->currentStatus());
        });
    EXPECT_TRUE(reachability->startNotifier());
    // Also returns true, and must not register twice: the exact list below would then hold
    // repeated entries.
    EXPECT_TRUE(reachability->startNotifier()) << "a second start changes nothing";
    provider->setFlags(0);
    ASSERT_TRUE(testing::waitFor([&] { return seen.size() >= 1; }, "the first change"));
    provider->setFlags(kSCNetworkReachabilityFlagsReachable | kSCNetworkReachabilityFlagsIsWWAN);
    ASSERT_TRUE(testing::waitFor([&] { return seen.size() >= 2; }, "the second change"));
    provider->setFlags(kSCNetworkReachabilityFlagsReachable);
    ASSERT_TRUE(testing::waitFor([&] { return seen.size() >= 3; }, "the third change"));
    // The condition is never true, so the loop runs its full 0.1 seconds and a late duplicate
    // would be seen.
    Foundation::RunLoop::main().runUntil([] { return false; }, 0.1);
    EXPECT_EQ(seen,
              (std::vector<Status>{Status::notReachable, Status::reachableViaWWAN, Status::reachableViaWiFi}))
        << "three changes, three notifications, once each";

    reachability->stopNotifier();
    EXPECT_FALSE(reachability->notifierRunning());
    provider->setFlags(0);
    Foundation::RunLoop::main().runUntil([] { return false; }, 0.1);
    EXPECT_EQ(seen.size(), 3u) << "nothing after the stop";
}

TEST_F(ReachabilityTest, NotificationsQueuedForAnInstanceThatIsGoneAreDropped) {
    auto reachability = Reachability::make();
    int posts = 0;
    // No instance is named as the sender, so posts are counted without the observer keeping one
    // alive.
    auto token = Foundation::NotificationCenter::defaultCenter().addObserver(
        Reachability::changedNotification, nullptr, [&](const Foundation::Notification&) { ++posts; });
    ASSERT_TRUE(reachability->startNotifier());
    // Begins with 0 and alternates, so each of the twenty calls differs from the flags before it.
    for (int i = 0; i < 20; ++i) {
        provider->setFlags(i % 2 == 0 ? 0 : kSCNetworkReachabilityFlagsReachable);
    }
    // Let the first change reach the main queue before the instance goes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Only polls and does not run the loop, so whatever arrives stays queued. The deadline keeps a
    // missing change from hanging the test.
    while (Foundation::RunLoop::main().pendingCount() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    EXPECT_GT(Foundation::RunLoop::main().pendingCount(), 0u);
    // The instance goes while work for it is pending; running the loop afterwards must neither
    // post nor touch it.
    reachability.reset();
    Foundation::RunLoop::main().runUntil([] { return false; }, 0.2);
    EXPECT_EQ(posts, 0);
}

}  // namespace
}  // namespace lvt
