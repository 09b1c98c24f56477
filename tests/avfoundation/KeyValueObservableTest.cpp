/*
 * Drives key-value observation through a counter that reports each assignment and a watcher that
 * turns each callback into a line of text. Both ways of observing are covered: a handler whose
 * registration lasts as long as the returned token, and an observer object registered under a
 * context pointer. The tests change the counter, then check which callbacks came, which old and
 * new values they carried and how many registrations are left.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "avfoundation/KeyValueObservable.h"
#include "foundation/Log.h"
#include "support/TestSupport.h"

using namespace AVFoundation;

namespace {

class Counter : public KeyValueObservable {
  public:
    // The value is stored before the notice goes out, so a handler that calls value() reads the
    // new one. Setting an equal value is reported as well: set(3) twice gives two callbacks.
    void set(int v) {
        const int old = value_;
        value_ = v;
        didChangeValue("value", old, v);
    }
    int value() const { return value_; }

  private:
    int value_ = 0;
};

class Watcher : public KeyValueObserver {
  public:
    void observeValue(const std::string& keyPath, const KeyValueObservable*, const KeyValueChange& change,
                      void* context) override {
        std::string line = keyPath;
        if (auto v = change.newAs<int>())
            line += " new=" + std::to_string(*v);
        if (auto v = change.oldAs<int>())
            line += " old=" + std::to_string(*v);
        // The context is compared by address; the value of otherContext does not matter.
        if (context == &otherContext)
            line += " other";
        seen.push_back(line);
    }
    std::vector<std::string> seen;
    int otherContext = 0;
};

TEST(KeyValueObservable, TokenObservationsSeeTheStoredValueAndEndWithTheToken) {
    Counter counter;
    std::vector<int> seen;
    {
        auto token =
            counter.observe("value", NSKeyValueObservingOptionNew, [&](const KeyValueChange& change) {
                seen.push_back(counter.value());
                EXPECT_EQ(*change.newAs<int>(), counter.value());
                EXPECT_FALSE(change.oldValue.has_value());
            });
        EXPECT_TRUE(seen.empty()) << "no call at registration";
        counter.set(3);
        counter.set(3);
        EXPECT_EQ(counter.observationCount("value"), 1u);
    }
    counter.set(4);
    EXPECT_EQ(seen, (std::vector<int>{3, 3}));
    EXPECT_EQ(counter.observationCount("value"), 0u);
}

TEST(KeyValueObservable, RegisteredObserversGetTheChangesTheyAskedForByContext) {
    Counter counter;
    auto watcher = std::make_shared<Watcher>();
    counter.addObserver(watcher, "value", NSKeyValueObservingOptionNew | NSKeyValueObservingOptionOld,
                        nullptr);
    // Options of 0 ask for neither value, so this registration adds the bare line "value other".
    counter.addObserver(watcher, "value", 0, &watcher->otherContext);
    counter.set(7);
    EXPECT_EQ(watcher->seen, (std::vector<std::string>{"value new=7 old=0", "value other"}));

    EXPECT_TRUE(counter.removeObserver(watcher.get(), "value", &watcher->otherContext));
    counter.set(8);
    EXPECT_EQ(watcher->seen.back(), "value new=8 old=7");

    // An observer that is gone is skipped.
    watcher.reset();
    counter.set(9);
}

TEST(KeyValueObservable, RemovingAnUnregisteredObservationIsReportedAndCounted) {
    Counter counter;
    Watcher watcher;
    Foundation::LogCapture out;
    // The count is static and may already have been raised by other tests, so the difference is
    // what is checked.
    const auto before = KeyValueObservable::unmatchedRemovalCount();
    EXPECT_FALSE(counter.removeObserver(&watcher, "value", nullptr));
    EXPECT_EQ(KeyValueObservable::unmatchedRemovalCount(), before + 1);
    EXPECT_NE(out.text().find("\"value\""), std::string::npos);
}

TEST(KeyValueObservable, AHandlerMayEndItsOwnAndOtherObservations) {
    Counter counter;
    // Declared ahead of the first handler, which captures it by reference and ends it before its
    // turn in the same change.
    KeyValueObservation second;
    int secondCalls = 0;
    KeyValueObservation first = counter.observe("value", 0, [&](const KeyValueChange&) {
        first.invalidate();
        second.invalidate();
    });
    second = counter.observe("value", 0, [&](const KeyValueChange&) { ++secondCalls; });
    counter.set(1);
    counter.set(2);
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(counter.observationCount("value"), 0u);
}

}  // namespace
