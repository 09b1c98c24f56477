/*
 * Feeds network flags in through a provider and checks what comes out of the SCNetworkReachability
 * calls. A change goes from the provider to the callback on a serial queue's thread, which posts
 * it to the main run loop, where the test collects it. Since setCurrent() installs the provider
 * for the whole process, it has to be in place before a target is created. Further tests cover
 * teardown with changes still on their way, the reading of a route table from text and from a
 * file, and the radio technology value that a process reset clears.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "coretelephony/CTTelephonyNetworkInfo.h"
#include "foundation/ProcessReset.h"
#include "foundation/RunLoop.h"
#include "support/TestSupport.h"
#include "systemconfiguration/DispatchSerialQueue.h"
#include "systemconfiguration/InjectedReachabilityProvider.h"
#include "systemconfiguration/MachineReachabilityProvider.h"
#include "systemconfiguration/SCNetworkReachability.h"

using namespace SystemConfiguration;

namespace {

constexpr auto kReachable = kSCNetworkReachabilityFlagsReachable;
constexpr auto kWWAN = kSCNetworkReachabilityFlagsIsWWAN;

SCNetworkReachabilityRef anyAddressTarget() {
    sockaddr_in zero{};
    zero.sin_family = AF_INET;
    return SCNetworkReachabilityCreateWithAddress(nullptr, reinterpret_cast<const sockaddr*>(&zero));
}

// An owner in the way the service's reachability wraps a target: the callback reaches it through the
// unretained info pointer and hops to the main queue.
struct Owner {
    // The body runs after the members below are initialised, so a callback that arrives as soon as
    // the queue is attached finds a complete Owner.
    explicit Owner(std::shared_ptr<DispatchSerialQueue> q) : queue(std::move(q)), target(anyAddressTarget()) {
        SCNetworkReachabilityContext context;
        context.info = this;
        SCNetworkReachabilitySetCallback(
            target,
            [](const SCNetworkReachabilityRef&, SCNetworkReachabilityFlags flags, void* info) {
                // A raw pointer that keeps nothing alive. It is valid here only because the
                // destructor takes the callback away before the members go.
                auto* self = static_cast<Owner*>(info);
                // Stored before the hop to the main queue, so once the posted block has run there,
                // the matching thread id is already in the list.
                self->callbackThreads.push_back(std::this_thread::get_id());
                if (self->slow)
                    std::this_thread::yield();
                // The block holds its own reference to the list and not `self`, so it can still
                // run after the Owner is gone.
                Foundation::RunLoop::main().async(
                    [received = self->received, flags] { received->push_back(flags); });
            },
            &context);
        // Attached last, so that a change delivered on the queue finds the callback already set.
        SCNetworkReachabilitySetDispatchQueue(target, queue);
    }
    // Removes the callback first, then the queue. Both happen in the destructor's body, while
    // `callbackThreads` still exists; a callback running later would push into a destroyed vector.
    ~Owner() {
        SCNetworkReachabilitySetCallback(target, nullptr, nullptr);
        SCNetworkReachabilitySetDispatchQueue(target, nullptr);
    }
    std::shared_ptr<DispatchSerialQueue> queue;
    SCNetworkReachabilityRef target;
    // Shared with the blocks waiting on the main run loop, which may outlive this object.
    std::shared_ptr<std::vector<SCNetworkReachabilityFlags>> received =
        std::make_shared<std::vector<SCNetworkReachabilityFlags>>();
    std::vector<std::thread::id> callbackThreads;
    // Makes the callback yield halfway, which gives destruction a better chance to overlap with
    // it. Set it before injecting changes, as the queue's thread reads it.
    bool slow = false;
};

// The provider is a member, so a new one, starting as reachable, is installed for each test.
class ReachabilityTest : public ::testing::Test {
  protected:
    void SetUp() override { ReachabilityProvider::setCurrent(provider); }
    std::shared_ptr<InjectedReachabilityProvider> provider =
        std::make_shared<InjectedReachabilityProvider>(kReachable);
};

TEST_F(ReachabilityTest, InjectedChangesReachTheCallbackInOrderOnItsQueue) {
    auto owner = std::make_unique<Owner>(DispatchSerialQueue::make("vn.lyravontel.reachability"));
    // Neighbouring values differ, also from the starting kReachable, so a lost or swapped change
    // shows up in the comparison.
    const std::vector<SCNetworkReachabilityFlags> changes = {0, kReachable | kWWAN, kReachable};
    for (auto flags : changes)
        provider->setFlags(flags);
    // The list fills only as blocks run on the main run loop, so it can't be compared straight
    // after setFlags().
    lvt::testing::waitFor([&] { return owner->received->size() == changes.size(); }, "three changes");
    EXPECT_EQ(*owner->received, changes);
    for (auto id : owner->callbackThreads)
        EXPECT_NE(id, std::this_thread::get_id());
}

TEST_F(ReachabilityTest, FlagsAreReadFromTheProviderAndReadsCanFail) {
    auto target = anyAddressTarget();
    ASSERT_TRUE(target);
    EXPECT_EQ(target->name(), "0.0.0.0");
    provider->setFlags(kReachable | kWWAN);
    // One entry per read, true meaning that it fails: the first read succeeds, the second fails,
    // and the third, past the end of the script, succeeds again.
    provider->scriptReads({false, true});
    SCNetworkReachabilityFlags flags = 0;
    EXPECT_TRUE(SCNetworkReachabilityGetFlags(target, &flags));
    EXPECT_EQ(flags, kReachable | kWWAN);
    // A marker value: a failed read must leave the caller's variable as it was.
    flags = 7;
    EXPECT_FALSE(SCNetworkReachabilityGetFlags(target, &flags)) << "the second read fails";
    EXPECT_EQ(flags, 7u);
    EXPECT_TRUE(SCNetworkReachabilityGetFlags(target, &flags));
    EXPECT_FALSE(SCNetworkReachabilityGetFlags(nullptr, &flags));
}

// A refused creation gives an empty reference, and the calls that take a target answer false for
// an empty one.
TEST_F(ReachabilityTest, RefusedCreationGivesNoTarget) {
    provider->setCreationFails(true);
    EXPECT_FALSE(anyAddressTarget());
    EXPECT_FALSE(SCNetworkReachabilitySetCallback(nullptr, nullptr, nullptr));
    EXPECT_FALSE(SCNetworkReachabilitySetDispatchQueue(nullptr, nullptr));
}

// Has no expectations: it fails by crashing, or under a memory checker. The 20 owners share one
// queue, so blocks left over from one round can still run during the next.
TEST_F(ReachabilityTest, DestroyingTheOwnerWithChangesPendingIsClean) {
    auto queue = DispatchSerialQueue::make("vn.lyravontel.reachability");
    for (int round = 0; round < 20; ++round) {
        auto owner = std::make_unique<Owner>(queue);
        owner->slow = true;
        for (int i = 0; i < 50; ++i)
            provider->setFlags(i % 2 ? kReachable : 0);
        owner.reset();  // a callback after this would touch freed memory
    }
    // The queue itself may also go with blocks pending.
    auto owner = std::make_unique<Owner>(DispatchSerialQueue::make("short-lived"));
    for (int i = 0; i < 50; ++i)
        provider->setFlags(kReachable);
    owner.reset();
    // Runs the blocks the callbacks left behind; they write to lists they hold themselves.
    Foundation::RunLoop::main().runUntilIdle();
}

TEST_F(ReachabilityTest, CallbackMayRemoveItselfWithoutDeadlock) {
    auto queue = DispatchSerialQueue::make("q");
    auto target = anyAddressTarget();
    std::atomic<int> calls = 0;
    // Removing the callback from inside itself would hang if a lock that the removal needs were
    // held during the call.
    SCNetworkReachabilitySetCallback(
        target,
        [&calls](const SCNetworkReachabilityRef& t, SCNetworkReachabilityFlags, void*) {
            ++calls;
            SCNetworkReachabilitySetCallback(t, nullptr, nullptr);
            Foundation::RunLoop::main().async([] {});
        },
        nullptr);
    SCNetworkReachabilitySetDispatchQueue(target, queue);
    provider->setFlags(0);
    provider->setFlags(kReachable);
    lvt::testing::waitFor([&] { return calls.load() >= 1; }, "the first change");
    queue.reset();  // drains by joining its thread
    // Compared exactly only after the drain; the wait above is content with one call and could end
    // before an unwanted second one.
    EXPECT_EQ(calls.load(), 1);
}

TEST(MachineReachability, DefaultRouteMeansReachable) {
    const std::string header =
        "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\tMTU\tWindow\tIRTT\n";
    // A row counts when its destination is 00000000 and the lowest flag bit is set: 0003 passes,
    // 0002 does not. An empty table and a malformed row give false.
    struct Case {
        std::string rows;
        bool reachable;
    } cases[] = {
        {"eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n", true},
        {"eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n", false},  // a local network only
        {"eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n", false},  // default route down
        {"", false},
        {"garbage\n", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MachineReachabilityProvider::hasDefaultRoute(header + c.rows), c.reachable) << c.rows;
    }
    // A file that can't be opened reads as no flags.
    EXPECT_EQ(MachineReachabilityProvider("/nonexistent/route").readFlags(), SCNetworkReachabilityFlags{0});
}

TEST(MachineReachability, AnnouncesRouteChangesOnceWatched) {
    const auto table = lvt::testing::testDataFolder() / "route";
    const std::string header =
        "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\tMTU\tWindow\tIRTT\n";
    const std::string defaultRoute = "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n";
    // The temporary stream closes at the end of the statement, so the table without a route is on
    // disk before the provider is made.
    std::ofstream(table) << header;
    ReachabilityProvider::setCurrent(std::make_shared<MachineReachabilityProvider>(table.string(), 0.01));
    auto owner = std::make_unique<Owner>(DispatchSerialQueue::make("vn.lyravontel.reachability"));
    // Opening truncates the file, so the header has to be written again.
    std::ofstream(table) << header << defaultRoute;
    lvt::testing::waitFor([&] { return !owner->received->empty(); }, "the route to be seen");
    // The first entry is already the new route, so the starting state was not announced as a
    // change.
    EXPECT_EQ(owner->received->front(), kReachable);
    owner.reset();
    ReachabilityProvider::setCurrent(nullptr);  // stops the watcher
}

// `info` is made before the value is set and still sees it, so the getter reads shared state and
// not a copy taken at construction.
TEST(RadioAccessTechnology, NoneUntilATestSetsOne) {
    CoreTelephony::CTTelephonyNetworkInfo info;
    EXPECT_FALSE(info.currentRadioAccessTechnology());
    CoreTelephony::CTTelephonyNetworkInfo::setCurrentRadioAccessTechnology(
        CoreTelephony::CTRadioAccessTechnologyLTE);
    EXPECT_EQ(info.currentRadioAccessTechnology(), "CTRadioAccessTechnologyLTE");
    Foundation::ProcessReset::resetAll();
    EXPECT_FALSE(info.currentRadioAccessTechnology());
}

}  // namespace
