// The play queue: sequences in every mode, refusal by the delegate, mode changes mid-queue and the shuffle.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/AudioItemQueue.h"

namespace lvt {
namespace {

using Mode = AudioPlayerMode;
using Items = AudioItemQueue::Items;

// Items named "a", "b", ... (by title) so that sequences read as text.
Items makeItems(int count) {
    // Titles stay within a to z only up to a count of 26, because each one is computed as 'a' + i.
    Items items;
    for (int i = 0; i < count; ++i) {
        auto item = AudioItem::make(
            std::nullopt, Foundation::URL::fileURLWithPath("/music/" + std::to_string(i)), std::nullopt);
        item->setTitle(std::string(1, static_cast<char>('a' + i)));
        items.push_back(item);
    }
    return items;
}

// Joins the titles into one string, with "-" for a null entry, the same mark that take uses. A
// non-null item must have a title, because it is dereferenced unchecked.
std::string names(const Items& items) {
    std::string text;
    for (const auto& item : items)
        text += item ? *item->title() : "-";
    return text;
}

// Takes `n` items with takeNext ('+') or takePrevious ('-') as the script says; "-" for none.
std::string take(AudioItemQueue& queue, const std::string& script) {
    std::string text;
    for (char step : script) {
        // Only '+' goes forward; every other character counts as a step back.
        auto item = step == '+' ? queue.takeNext() : queue.takePrevious();
        text += item ? *item->title() : "-";
    }
    return text;
}

// Refuses items by title and records each title it is asked about, in order, so a test can check
// which items were offered as well as which were handed out.
struct Refusing : AudioItemQueueDelegate {
    std::set<std::string> refused;
    std::vector<std::string> asked;
    bool acceptsItem(AudioItemQueue&, const std::shared_ptr<AudioItem>& item) override {
        asked.push_back(*item->title());
        return !refused.count(*item->title());
    }
};

TEST(AudioItemQueue, SequencesInEachMode) {
    struct Case {
        const char* name;
        Mode mode;
        // Passed to setNextPosition, so it indexes the play order, not the list. In "shuffled,
        // repeat one" the order is cba and start 1 therefore picks b.
        long start;
        std::string script;
        std::string expected;
        // Rows that don't shuffle leave this empty.
        AudioItemQueue::RandomSource random = {};
    };
    // Even numbers move every item to the front while shuffling: the play order is reversed.
    const AudioItemQueue::RandomSource reversing = [] { return 0u; };
    // The position lies between items, and stepping back returns the item just before it. For
    // "+++--+" the position goes 1, 2, 3, then back to 2 (c) and 1 (b), and the last '+' hands out
    // b again, giving "abccbb". Under repeat queue, "+--" returns a, goes back over a to 0, then
    // wraps to the end for c. Repeat one leaves the position alone: from 2, each '-' gives b and
    // the '+' gives c.
    const std::vector<Case> cases{
        {"in order to the end", Mode::inOrder, 0, "++++", "abc-"},
        {"in order, back after the first", Mode::inOrder, 0, "+--", "aa-"},
        {"in order, back and forth", Mode::inOrder, 0, "+++--+", "abccbb"},
        {"repeat queue wraps forward", Mode::repeatQueue, 0, "+++++", "abcab"},
        {"repeat queue wraps backward", Mode::repeatQueue, 0, "+--", "aac"},
        {"repeat queue from the start backward", Mode::repeatQueue, 0, "--", "cb"},
        {"repeat one stays", Mode::repeatOne, 1, "+++", "bbb"},
        {"repeat one backward stays on the one before", Mode::repeatOne, 2, "--+", "bbc"},
        {"repeat one at position 0 backward", Mode::repeatOne, 0, "-", "a"},
        {"repeat one wins over repeat queue", Mode{Mode::repeatOne, Mode::repeatQueue}, 2, "++", "cc"},
        {"shuffled", Mode::shuffled, 0, "++++", "cba-", reversing},
        {"shuffled, repeat queue", Mode{Mode::shuffled, Mode::repeatQueue}, 0, "++++-", "cbacc", reversing},
        {"shuffled, repeat one", Mode{Mode::shuffled, Mode::repeatOne}, 1, "++", "bb", reversing},
    };
    for (const auto& c : cases) {
        auto items = makeItems(3);
        AudioItemQueue queue(items, c.mode, c.random);
        queue.setNextPosition(c.start);
        EXPECT_EQ(take(queue, c.script), c.expected) << c.name;
        // The history holds each item handed out, including repeats and steps back. Steps that
        // gave nothing leave no entry, so their "-" marks are removed before comparing.
        std::string handedOut = c.expected;
        std::erase(handedOut, '-');
        EXPECT_EQ(names(queue.historic()), handedOut) << c.name;
    }
}

TEST(AudioItemQueue, CanTakeAnswersByPositionAndRepeatModes) {
    auto items = makeItems(3);
    AudioItemQueue queue(items, Mode::inOrder);
    EXPECT_TRUE(queue.canTakeNext());
    EXPECT_FALSE(queue.canTakePrevious());
    // Three takes leave the position at 3, one past the last item: nothing lies ahead, but there
    // is something behind.
    take(queue, "+++");
    EXPECT_FALSE(queue.canTakeNext());
    EXPECT_TRUE(queue.canTakePrevious());
    for (Mode mode : {Mode::repeatOne, Mode::repeatQueue}) {
        AudioItemQueue repeating(items, mode);
        // Position 3 is the end and 0 the start, the two places where in-order mode has nothing to
        // give in that direction. Either repeat mode alone is enough to lift the limit.
        repeating.setNextPosition(3);
        EXPECT_TRUE(repeating.canTakeNext());
        repeating.setNextPosition(0);
        EXPECT_TRUE(repeating.canTakePrevious());
    }
    // With no items there is nothing to repeat, so the answer is no even with both repeat modes
    // set.
    AudioItemQueue empty({}, Mode{Mode::repeatOne, Mode::repeatQueue});
    EXPECT_FALSE(empty.canTakeNext());
    EXPECT_FALSE(empty.canTakePrevious());
    EXPECT_EQ(take(empty, "+-"), "--");
    EXPECT_TRUE(empty.historic().empty());
}

TEST(AudioItemQueue, SkipsItemsTheDelegateRefuses) {
    auto items = makeItems(3);
    auto delegate = std::make_shared<Refusing>();
    delegate->refused = {"b"};
    AudioItemQueue queue(items, Mode::inOrder);
    queue.setDelegate(delegate);
    // The second '+' passes over b and hands out c, so the third finds the end. Going back, c
    // comes first and b is passed over again to reach a.
    EXPECT_EQ(take(queue, "+++"), "ac-");
    EXPECT_EQ(take(queue, "--"), "ca");

    // Refusing everything yields none; repeat queue then starts again from 0 (without a second search).
    delegate->refused = {"a", "b", "c"};
    delegate->asked.clear();
    AudioItemQueue repeating(items, Mode::repeatQueue);
    repeating.setDelegate(delegate);
    repeating.setNextPosition(1);
    EXPECT_EQ(take(repeating, "+"), "-");
    // The search runs from position 1 to the end and stops there: a is not asked about, although
    // the position then wraps to 0.
    EXPECT_EQ(delegate->asked, (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(repeating.nextPosition(), 0);
    EXPECT_EQ(take(repeating, "-"), "-");
    // The backward counterpart: a take that finds nothing leaves the position at the end of the
    // queue instead of at 0.
    EXPECT_EQ(repeating.nextPosition(), 3);

    // Repeat one never asks.
    delegate->asked.clear();
    AudioItemQueue one(items, Mode::repeatOne);
    one.setDelegate(delegate);
    // The delegate still refuses a, b and c here, yet a is handed out in both directions.
    EXPECT_EQ(take(one, "+-"), "aa");
    EXPECT_TRUE(delegate->asked.empty());
}

TEST(AudioItemQueue, AGoneDelegateAcceptsEverything) {
    auto items = makeItems(2);
    AudioItemQueue queue(items, Mode::inOrder);
    {
        // The delegate lives only in this block, and the queue must not keep it alive. Were it
        // still consulted, the take below would give "--".
        auto delegate = std::make_shared<Refusing>();
        delegate->refused = {"a", "b"};
        queue.setDelegate(delegate);
    }
    EXPECT_EQ(take(queue, "++"), "ab");
}

TEST(AudioItemQueue, RepeatModeChangesMoveThePosition) {
    auto items = makeItems(3);

    // Adding repeat one after everything was handed out moves back to the last item.
    AudioItemQueue queue(items, Mode::inOrder);
    take(queue, "+++");
    queue.setMode(Mode::repeatOne);
    EXPECT_EQ(queue.nextPosition(), 2);
    EXPECT_EQ(take(queue, "++"), "cc");
    // Removing it again steps past the item that repeat one was replaying.
    queue.setMode(Mode::inOrder);
    // Item c has already been played, so the position moves from 2 to 3. Staying at 2 would hand
    // out c once more.
    EXPECT_EQ(queue.nextPosition(), 3);
    EXPECT_EQ(take(queue, "+"), "-");

    // Adding repeat queue wraps a position at the end to 0.
    AudioItemQueue wrapping(items, Mode::inOrder);
    take(wrapping, "+++");
    wrapping.setMode(Mode::repeatQueue);
    EXPECT_EQ(wrapping.nextPosition(), 0);
    EXPECT_EQ(take(wrapping, "+"), "a");

    // Repeat one added with repeat queue at once: the wrap runs first.
    AudioItemQueue both(items, Mode::inOrder);
    take(both, "+++");
    both.setMode(Mode{Mode::repeatOne, Mode::repeatQueue});
    // The wrap turns 3 into 0, a valid position, so repeat one has no reason to step back. In the
    // opposite order the position would end at 2 and c would be next.
    EXPECT_EQ(both.nextPosition(), 0);
    EXPECT_EQ(take(both, "+"), "a");
}

TEST(AudioItemQueue, LeavingShuffleReturnsToListOrderAfterTheLastHandedOutItem) {
    auto items = makeItems(5);
    AudioItemQueue queue(items, Mode::shuffled);
    take(queue, "+++");
    // The shuffle is random here, so the test reads from the history which item came third instead
    // of expecting a fixed title.
    auto third = queue.historic().back();
    queue.setMode(Mode::inOrder);
    EXPECT_EQ(names(queue.queue()), "abcde");
    const long place = std::find(items.begin(), items.end(), third) - items.begin();
    // The position follows the item, not the number of takes. If the third item was b, the next
    // position is 2; if it was e, it is 5, the end of the list.
    EXPECT_EQ(queue.nextPosition(), place + 1);
}

TEST(AudioItemQueue, EnteringShuffleKeepsPlayedAndUnplayedItemsApart) {
    auto items = makeItems(5);
    // The shuffle is random, so a wrong order could pass a single round by luck; repeating makes
    // that unlikely.
    for (int round = 0; round < 50; ++round) {
        AudioItemQueue queue(items, Mode::inOrder);
        take(queue, "++");
        queue.setMode(Mode::shuffled);
        EXPECT_EQ(queue.nextPosition(), 2);
        const std::string order = names(queue.queue());
        // Position 2 stays the border: the two items already handed out must remain before it and
        // the other three after it. Sorting each part discards the order inside it, which the
        // shuffle may change.
        std::string played = order.substr(0, 2), unplayed = order.substr(2);
        std::sort(played.begin(), played.end());
        std::sort(unplayed.begin(), unplayed.end());
        ASSERT_EQ(played, "ab") << order;
        ASSERT_EQ(unplayed, "cde") << order;
        EXPECT_EQ(names(queue.items()), "abcde");
    }
}

TEST(AudioItemQueue, ModeChangesOnAnEmptyQueueOnlyStoreTheMode) {
    AudioItemQueue queue({}, Mode::inOrder);
    queue.setNextPosition(0);
    queue.setMode(Mode{Mode::shuffled, Mode::repeatOne, Mode::repeatQueue});
    EXPECT_EQ(queue.mode(), (Mode{Mode::shuffled, Mode::repeatOne, Mode::repeatQueue}));
    // Repeat one must not step back from the end here: with no items, 0 is the end as well as the
    // start, and the result would be -1.
    EXPECT_EQ(queue.nextPosition(), 0);
    EXPECT_TRUE(queue.queue().empty());
}

TEST(AudioItemQueue, AppendAndRemoveKeepBothOrders) {
    auto items = makeItems(4);
    AudioItemQueue queue({items[0], items[1]}, Mode::inOrder);
    queue.append({items[2], items[3]});
    EXPECT_EQ(names(queue.items()), "abcd");
    EXPECT_EQ(names(queue.queue()), "abcd");
    // Both orders are equal in this mode, so index 1 means b in each of them.
    queue.removeFromQueue(1);
    EXPECT_EQ(names(queue.items()), "acd");
    EXPECT_EQ(names(queue.queue()), "acd");
}

TEST(AudioItemQueueShuffle, StaysAPermutationWhateverTheRandomNumbersSay) {
    for (int count : {0, 1, 2, 5, 16, 17, 40, 100}) {
        auto items = makeItems(std::min(count, 26));
        // Beyond 26 the same item objects are used again from the start, so a list of 40 holds the
        // first 14 twice and the shuffle must also cope with duplicates.
        while (static_cast<int>(items.size()) < count)
            items.push_back(items[items.size() % 26]);
        std::uint32_t state = 12345;
        // A fixed seed makes each run identical. The state is unsigned, so the multiplication
        // wraps around on overflow by definition.
        auto lcg = [&state] { return state = state * 1664525u + 1013904223u; };
        auto shuffled = AudioItemQueue::shuffle(items, lcg);
        ASSERT_EQ(shuffled.size(), items.size()) << count;
        // Sorting shared pointers orders them by address, so equal results mean the same objects
        // the same number of times, whatever their titles.
        auto sortedIn = items, sortedOut = shuffled;
        std::sort(sortedIn.begin(), sortedIn.end());
        std::sort(sortedOut.begin(), sortedOut.end());
        EXPECT_EQ(sortedIn, sortedOut) << count;
    }
}

TEST(AudioItemQueueShuffle, MovesItemsOnlyWhereTheComparisonSaysBefore) {
    auto items = makeItems(10);
    // Odd numbers answer "not before": the stable sort keeps the order, for short and long lists.
    EXPECT_EQ(names(AudioItemQueue::shuffle(items, [] { return 1u; })), "abcdefghij");
    // Even numbers answer "before" every time: each item travels all the way to the front.
    EXPECT_EQ(names(AudioItemQueue::shuffle(items, [] { return 2u; })), "jihgfedcba");

    Items many;
    // Gives 60 separate items whose titles repeat from a to t. The comparison below is therefore
    // made on the pointers, as titles could not tell the batches apart.
    for (int i = 0; i < 3; ++i) {
        auto more = makeItems(20);
        many.insert(many.end(), more.begin(), more.end());
    }
    EXPECT_EQ(AudioItemQueue::shuffle(many, [] { return 3u; }), many);
}

TEST(AudioItemQueueShuffle, AShuffledQueueIsAPermutationOfItsList) {
    auto items = makeItems(8);
    // A single round may rightly return the original order, so the test fails only if all twenty
    // do.
    bool sawAnotherOrder = false;
    for (int round = 0; round < 20; ++round) {
        AudioItemQueue queue(items, Mode::shuffled);
        std::string order = names(queue.queue());
        sawAnotherOrder |= order != "abcdefgh";
        std::sort(order.begin(), order.end());
        EXPECT_EQ(order, "abcdefgh");
        EXPECT_EQ(names(queue.items()), "abcdefgh");
    }
    EXPECT_TRUE(sawAnotherOrder);
}

}  // namespace
}  // namespace lvt
