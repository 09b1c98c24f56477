#pragma once
// The threads that decoding jobs run on. A job keeps its thread until it returns (a decoder's loop runs
// for as long as its item plays); a thread whose job returned waits for the next one, so that starting
// an item does not wait for a new thread. A few idle threads are kept; the threads live as long as the
// process.

#include <functional>

namespace AVFoundation {

class DecodingWorkers {
  public:
    using Job = std::function<void()>;

    // Runs `job` on a thread of its own. Any thread.
    static void run(Job job);
    // Waits until no job runs, for `timeoutSeconds` of real time at most; returns whether none runs.
    // The process reset waits this way, so that a job stopped by one test ends before the next.
    static bool waitUntilIdle(double timeoutSeconds);
    // Threads waiting for a job.
    static int idleThreads();

    // Idle threads kept beyond this number end.
    static constexpr int kMaxIdle = 4;
};

}  // namespace AVFoundation
