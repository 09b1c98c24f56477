/*
 * Posts notifications through the shared center and checks who is called, in which order and for
 * how long. An observation lasts as long as the token addObserver returns, so the tests hold
 * tokens in locals even when they do not use them again. As those end with each test, the name "n"
 * can serve several tests on the same center.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/NotificationCenter.h"

using Foundation::Notification;
using Foundation::NotificationCenter;

namespace {

TEST(NotificationCenter, DeliversByNameAndSenderInRegistrationOrder) {
    auto& center = NotificationCenter::defaultCenter();
    int senderA = 0, senderB = 0;
    std::vector<std::string> seen;
    // A null sender here means posts from any sender.
    auto any = center.addObserver("ReachabilityChanged", nullptr,
                                  [&](const Notification&) { seen.push_back("any"); });
    auto onlyA = center.addObserver("ReachabilityChanged", &senderA,
                                    [&](const Notification&) { seen.push_back("A"); });
    auto other = center.addObserver("Other", nullptr, [&](const Notification&) { seen.push_back("other"); });

    center.post("ReachabilityChanged", &senderB);
    center.post("ReachabilityChanged", &senderA, {{"rate", 2.0}});
    // The post from senderB reaches only "any"; the one from senderA reaches "any" and then "A",
    // in the order they registered.
    EXPECT_EQ(seen, (std::vector<std::string>{"any", "any", "A"}));
}

TEST(NotificationCenter, UserInfoValuesAreTypeChecked) {
    auto& center = NotificationCenter::defaultCenter();
    double rate = -1;
    const std::string* wrong = nullptr;
    auto o = center.addObserver("n", nullptr, [&](const Notification& n) {
        if (auto r = n.value<double>("rate"))
            rate = *r;
        // Asking for the wrong type gives null, not a converted value. As this pointer starts out
        // null, it is the changed rate that shows the callback ran.
        wrong = n.value<std::string>("rate");
    });
    center.post("n", nullptr, {{"rate", 2.5}});
    EXPECT_EQ(rate, 2.5);
    EXPECT_EQ(wrong, nullptr);
}

TEST(NotificationCenter, DestroyingTheTokenEndsTheObservationAndReleasesTheCallback) {
    auto& center = NotificationCenter::defaultCenter();
    int calls = 0;
    auto keep = std::make_shared<int>(1);
    std::weak_ptr<int> watch = keep;
    {
        auto o = center.addObserver("n", nullptr, [&calls, keep](const Notification&) { ++calls; });
        // The callback's copy is now the only owner, so the weak pointer expires only once the
        // center has let the callback go.
        keep.reset();
        center.post("n");
    }
    center.post("n");
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(center.observerCount("n"), 0u);
}

TEST(NotificationCenter, RemovingObserversDuringDeliveryIsSafe) {
    auto& center = NotificationCenter::defaultCenter();
    std::vector<std::string> seen;
    // Both tokens are declared before the callbacks because the first callback refers to both.
    NotificationCenter::Observer second;
    NotificationCenter::Observer first;
    first = center.addObserver("n", nullptr, [&](const Notification&) {
        seen.push_back("first");
        // The callback goes on using its captures after this, so it must stay alive until it
        // returns.
        first.remove();   // itself, while running
        second.remove();  // a later observer of the same post
    });
    second = center.addObserver("n", nullptr, [&](const Notification&) { seen.push_back("second"); });
    center.post("n");
    center.post("n");
    EXPECT_EQ(seen, (std::vector<std::string>{"first"}));
}

TEST(NotificationCenter, ABagEndsAllItsObservationsTogether) {
    auto& center = NotificationCenter::defaultCenter();
    int calls = 0;
    Foundation::ObserverBag bag;
    bag.add(center.addObserver("a", nullptr, [&](const Notification&) { ++calls; }));
    bag.add(center.addObserver("b", nullptr, [&](const Notification&) { ++calls; }));
    center.post("a");
    bag.removeAll();
    center.post("a");
    center.post("b");
    EXPECT_EQ(calls, 1);
}

}  // namespace
