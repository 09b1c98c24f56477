/*
 * Pins down how a Task ends and how its continuations run. A TaskCompletionSource ends its task,
 * and continuations are queued on the main run loop, so a test has to run that loop before it
 * looks at what they did. The tests follow results, errors and cancellation along chains of
 * continuations and through whenAll().
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/RunLoop.h"
#include "tasks/Task.h"

using Foundation::RunLoop;
using Tasks::Error;
using Tasks::Task;
using Tasks::TaskCompletionSource;

namespace {

// The first end wins: the later attempts return false and the result stays 1, not 2 or 3.
TEST(Task, EndsOnceAndIgnoresLaterAttempts) {
    TaskCompletionSource<int> source;
    EXPECT_TRUE(source.trySetResult(1));
    EXPECT_FALSE(source.trySetResult(2));
    EXPECT_FALSE(source.trySetError(Error{"d", 1, "x"}));
    EXPECT_FALSE(source.trySetCancelled());
    source.setResult(3);  // the plain form is a no-op too, never a crash
    source.cancel();
    EXPECT_TRUE(source.task().isSucceeded());
    EXPECT_EQ(source.task().result(), 1);
}

// Whoever ends a task, or adds a continuation to an ended one, is not re-entered by that
// continuation; it has to wait for the run loop.
TEST(Task, ContinuationsNeverRunInline) {
    TaskCompletionSource<int> source;
    bool ran = false;
    source.task().continueWith([&](const Task<int>&) { ran = true; });
    source.trySetResult(5);
    EXPECT_FALSE(ran) << "ran inside trySetResult";
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(ran);

    // Also for a task that has already ended (a request that cancels at once).
    bool ranOnEnded = false;
    // Set from isCancelled(), so a true value shows both that the continuation ran and that it saw
    // the cancellation.
    Task<int>::cancelledTask().continueWith([&](const Task<int>& t) { ranOnEnded = t.isCancelled(); });
    EXPECT_FALSE(ranOnEnded);
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(ranOnEnded);
}

TEST(Task, ContinuationsRunInTheOrderTheyWereAdded) {
    TaskCompletionSource<void> source;
    std::vector<int> order;
    // `i` is captured by value because the continuations run after the loop is over; `order` is
    // shared by reference.
    for (int i = 0; i < 3; ++i)
        source.task().continueWith([&, i](const Task<void>&) { order.push_back(i); });
    source.trySetResult();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

// One way to end a task and the state expected at the far end of the chain. Both flags false means
// success.
struct Outcome {
    const char* name;
    std::function<void(TaskCompletionSource<int>&)> end;
    bool faulted;
    bool cancelled;
};

class TaskOutcomes : public ::testing::TestWithParam<Outcome> {};

TEST_P(TaskOutcomes, SuccessContinuationsPassErrorsAndCancellationsThrough) {
    const auto& c = GetParam();
    TaskCompletionSource<int> source;
    int calls = 0;
    // Two links, so that passing through is tested more than once: 42 becomes "42" and then "42!".
    // For an error or a cancellation neither function may run, and `calls` stays 0.
    auto chained = source.task()
                       .continueOnSuccessWith([&](int v) {
                           ++calls;
                           return std::to_string(v);
                       })
                       .continueOnSuccessWith([&](const std::string& s) {
                           ++calls;
                           return s + "!";
                       });
    c.end(source);
    // One run is enough for both links: the loop isn't idle until the work queued by the first has
    // run too.
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(chained.isFaulted(), c.faulted);
    EXPECT_EQ(chained.isCancelled(), c.cancelled);
    if (c.faulted) {
        EXPECT_EQ(chained.error()->domain, "FlexHttpRequest.get");
        EXPECT_EQ(chained.error()->code, 404);
        EXPECT_EQ(calls, 0);
    } else if (c.cancelled) {
        // A cancelled task is not a faulted one and carries no error.
        EXPECT_FALSE(chained.error().has_value());
        EXPECT_EQ(calls, 0);
    } else {
        EXPECT_EQ(chained.result(), "42!");
        EXPECT_EQ(calls, 2);
    }
}

// The last argument builds the test names, which googletest requires to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    All, TaskOutcomes,
    ::testing::Values(Outcome{"result", [](auto& s) { s.trySetResult(42); }, false, false},
                      Outcome{"error",
                              [](auto& s) {
                                  s.trySetError(Error{"FlexHttpRequest.get", 404, "Not found"});
                              },
                              true, false},
                      Outcome{"cancel", [](auto& s) { s.trySetCancelled(); }, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Task, ContinueWithSeesEveryOutcomeAndCanReturnATaskThatIsFollowed) {
    TaskCompletionSource<int> first;
    TaskCompletionSource<std::string> second;
    bool sawFault = false;
    // Returning a task gives a Task<std::string> and not a task inside a task. `followed` ends
    // only when `second` does, and the fault of `first` stops here, since this function received
    // it.
    auto followed = first.task().continueWith([&](const Task<int>& t) {
        sawFault = t.isFaulted();
        return second.task();
    });
    first.trySetError(Error{"d", -1009, "offline"});
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(sawFault);
    EXPECT_FALSE(followed.isCompleted());
    second.trySetResult("late");
    RunLoop::main().runUntilIdle();
    ASSERT_TRUE(followed.isSucceeded());
    EXPECT_EQ(followed.result(), "late");
}

TEST(Task, AnExceptionInAContinuationFaultsTheNextTask) {
    // The return type is spelled out because a body that only throws would be deduced as void, not
    // int. The exception's what() text becomes the error's description.
    auto next =
        Task<int>::fromResult(1).continueOnSuccessWith([](int) -> int { throw std::runtime_error("boom"); });
    RunLoop::main().runUntilIdle();
    ASSERT_TRUE(next.isFaulted());
    EXPECT_EQ(next.error()->localizedDescription, "boom");
}

TEST(Task, ANeverEndedTaskIsHarmless) {
    bool ran = false;
    {
        // The source goes out of scope without ending its task. The continuation is then not run
        // at all, not even as cancelled, however far the loop's clock advances.
        TaskCompletionSource<int> source;
        source.task().continueWith([&](const Task<int>&) { ran = true; });
    }
    RunLoop::main().advance(1000);
    EXPECT_FALSE(ran);
}

// The order of the list decides, not the order in time. `c` fails first, then `b`, but nothing is
// reported while `a` is open; once `a` ends, the error is that of `b`, the first failed task in
// the list.
TEST(Task, WhenAllReportsTheFirstErrorInOrder) {
    TaskCompletionSource<int> a, b, c;
    auto all = Tasks::whenAll(std::vector<Task<int>>{a.task(), b.task(), c.task()});
    c.trySetError(Error{"c", 3, ""});
    b.trySetError(Error{"b", 2, ""});
    RunLoop::main().runUntilIdle();
    EXPECT_FALSE(all.isCompleted());
    a.trySetResult(1);
    RunLoop::main().runUntilIdle();
    ASSERT_TRUE(all.isFaulted());
    EXPECT_EQ(all.error()->domain, "b");
}

}  // namespace
