#include <gtest/gtest.h>

#include "analytics/GAI.h"
#include "analytics/GAIFields.h"
#include "foundation/Log.h"

namespace {

using namespace Analytics;

TEST(Analytics, HitsAreRecordedInOrderWithTheTrackerFields) {
    Foundation::LogCapture log;
    auto* gai = GAI::sharedInstance();
    ASSERT_NE(gai, nullptr);
    EXPECT_FALSE(gai->defaultTracker());
    auto tracker = gai->tracker("UA-1");
    EXPECT_EQ(gai->defaultTracker(), tracker);
    EXPECT_EQ(gai->tracker("UA-2"), gai->tracker("UA-2"));
    EXPECT_EQ(gai->defaultTracker(), tracker);

    tracker->set(GAIFields::screenName, "Màn hình trang chủ");
    tracker->send(GAIDictionaryBuilder::createScreenView().build());
    tracker->send(
        GAIDictionaryBuilder::createEvent("Danh mục hành động", "Chuyển qua tab home", "", std::nullopt)
            .build());

    ASSERT_EQ(gai->hits().size(), 2u);
    EXPECT_EQ(gai->hits()[0].at(GAIFields::hitType), "screenview");
    EXPECT_EQ(gai->hits()[0].at(GAIFields::screenName), "Màn hình trang chủ");
    const auto& event = gai->hits()[1];
    EXPECT_EQ(event.at(GAIFields::hitType), "event");
    EXPECT_EQ(event.at(GAIFields::eventCategory), "Danh mục hành động");
    EXPECT_EQ(event.at(GAIFields::eventAction), "Chuyển qua tab home");
    EXPECT_EQ(event.at(GAIFields::eventLabel), "");
    EXPECT_EQ(event.count(GAIFields::eventValue), 0u);
    EXPECT_TRUE(log.contains("send screenview \"Màn hình trang chủ\""));
    EXPECT_TRUE(log.contains("send event \"Danh mục hành động\" \"Chuyển qua tab home\""));
}

// A session of hours sends a hit for each song played: only the latest are kept, in order.
TEST(Analytics, OnlyTheLatestHitsAreKept) {
    auto tracker = GAI::sharedInstance()->tracker("UA-1");
    const std::size_t sent = GAI::kKeptHits + 5;
    for (std::size_t i = 0; i < sent; ++i)
        tracker->send(
            GAIDictionaryBuilder::createEvent("Hành động play mp3", std::to_string(i), "", std::nullopt)
                .build());
    const auto& hits = GAI::sharedInstance()->hits();
    ASSERT_EQ(hits.size(), GAI::kKeptHits);
    EXPECT_EQ(hits.front().at(GAIFields::eventAction), "5");
    EXPECT_EQ(hits.back().at(GAIFields::eventAction), std::to_string(sent - 1));
}

TEST(Analytics, TheSharedInstanceMayBeAbsent) {
    GAI::sharedInstance()->tracker("UA-1");
    GAI::setAvailable(false);
    EXPECT_EQ(GAI::sharedInstance(), nullptr);
    GAI::setAvailable(true);
    ASSERT_NE(GAI::sharedInstance(), nullptr);
    EXPECT_FALSE(GAI::sharedInstance()->defaultTracker());
}

}  // namespace
