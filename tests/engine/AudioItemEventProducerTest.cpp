// The item producer: metadata assignments reach the listener as events while it listens.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/AudioItemEventProducer.h"

namespace lvt {
namespace {

using ItemEvent = AudioItemEventProducer::AudioItemEvent;

// Drives an AudioItem through its setters and checks which events the producer passes on. The
// fixture hands the producer a listener and an item in SetUp; the fixture's tests then start it
// and call setters, and Listener collects what arrives for later comparison. The seven assignments
// in assignEverything have a fixed order that the expected event list mirrors, so the two must
// change together. The item's own observation count shows whether the producer has let go of it.
struct Listener : EventListener {
    std::vector<ItemEvent> events;
    std::vector<EventProducer*> senders;
    void handleEvent(const Event& event, EventProducer& producer) override {
        if (auto* e = event.as<ItemEvent>())
            events.push_back(*e);
        senders.push_back(&producer);
    }
};

struct AudioItemEventProducerTest : ::testing::Test {
    std::shared_ptr<AudioItem> item =
        AudioItem::make(std::nullopt, Foundation::URL::fileURLWithPath("/music/a.mp3"), std::nullopt);
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
    std::shared_ptr<AudioItemEventProducer> producer = std::make_shared<AudioItemEventProducer>();
    void SetUp() override {
        producer->setEventListener(listener);
        producer->setItem(item);
    }
    void assignEverything() {
        item->setArtist("Mỹ Tâm");
        item->setTitle("Ước gì");
        // The equal title is assigned twice on purpose: an unchanged value must still produce its
        // own event.
        item->setTitle("Ước gì");
        item->setAlbum(std::nullopt);
        item->setTrackCount(10);
        item->setTrackNumber(2);
        item->setArtwork(nullptr);
    }
};

TEST_F(AudioItemEventProducerTest, SendsOneEventPerAssignmentWhileListening) {
    producer->start();
    // A second start must not observe the item again, or the seven assignments below would yield
    // fourteen events.
    producer->start();
    assignEverything();
    EXPECT_EQ(
        listener->events,
        (std::vector<ItemEvent>{ItemEvent::updatedArtist, ItemEvent::updatedTitle, ItemEvent::updatedTitle,
                                ItemEvent::updatedAlbum, ItemEvent::updatedTrackCount,
                                ItemEvent::updatedTrackNumber, ItemEvent::updatedArtwork}));
    EXPECT_EQ(listener->senders.front(), producer.get());

    producer->stop();
    producer->stop();
    assignEverything();
    // Still the seven from before stop, since the second round of assignments adds none.
    EXPECT_EQ(listener->events.size(), 7u);
    EXPECT_EQ(item->observationCount("title"), 0u);
}

TEST_F(AudioItemEventProducerTest, DoesNothingWithoutAnItem) {
    producer->setItem(nullptr);
    producer->start();
    EXPECT_FALSE(producer->isListening());
    assignEverything();
    EXPECT_TRUE(listener->events.empty());
}

TEST_F(AudioItemEventProducerTest, DropsEventsWhenTheListenerIsGoneAndStopsObservingWhenDestroyed) {
    producer->start();
    // Drops the test's only reference to the listener, so the title assignment below has nobody to
    // reach, yet the producer still counts as listening.
    listener.reset();
    item->setTitle("x");
    EXPECT_TRUE(producer->isListening());
    producer.reset();
    EXPECT_EQ(item->observationCount("title"), 0u);
    // Has no expectation of its own: the assignment only has to complete after the producer is
    // destroyed.
    item->setTitle("y");
}

TEST(AudioItemEvent, RawValuesAreThePropertyNames) {
    EXPECT_STREQ(AudioItemEventProducer::rawValue(ItemEvent::updatedTrackNumber), "trackNumber");
    EXPECT_EQ(AudioItemEventProducer::fromRawValue("artwork"), ItemEvent::updatedArtwork);
    EXPECT_EQ(AudioItemEventProducer::fromRawValue("imageSize"), std::nullopt);
}

}  // namespace
}  // namespace lvt
