/*
 * Runs decoding jobs on detached threads that are reused from job to job. run() queues a job and
 * either starts a thread or wakes a waiting one; each thread loops in work(), taking jobs from the
 * front of the queue. One mutex guards the queue and both counters, and it is released while a job
 * runs.
 */
#include "avfoundation/DecodingWorkers.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "foundation/ProcessReset.h"

namespace AVFoundation {

namespace {

struct Pool {
    std::mutex mutex;
    std::condition_variable jobReady;
    std::condition_variable idle;
    std::deque<DecodingWorkers::Job> jobs;
    int idleThreads = 0;
    int running = 0;  // jobs taken or waiting

    void work() {
        std::unique_lock lock(mutex);
        for (;;) {
            ++idleThreads;
            jobReady.wait(lock, [&] { return !jobs.empty(); });
            --idleThreads;
            DecodingWorkers::Job job = std::move(jobs.front());
            jobs.pop_front();
            lock.unlock();
            job();
            job = nullptr;  // what the job held is released before it counts as done
            lock.lock();
            if (--running == 0)
                idle.notify_all();
            // kMaxIdle is 4: with four threads already waiting and nothing queued, this one ends
            // instead of becoming the fifth.
            if (idleThreads >= DecodingWorkers::kMaxIdle && jobs.empty())
                return;
        }
    }
};

Pool& pool() {
    // Lives for the whole process: idle threads wait on it until the process ends.
    static Pool* shared = [] {
        auto* p = new Pool();
        Foundation::ProcessReset::add("avfoundation.decodingWorkers",
                                      [] { DecodingWorkers::waitUntilIdle(5); });
        return p;
    }();
    return *shared;
}

}  // namespace

void DecodingWorkers::run(Job job) {
    Pool& p = pool();
    bool spawn;
    {
        std::lock_guard lock(p.mutex);
        p.jobs.push_back(std::move(job));
        ++p.running;
        // Compared with the queue length, not with zero: an idle thread already notified still
        // counts until it has the lock back. With one idle thread and two jobs queued, 1 < 2
        // starts another thread.
        spawn = p.idleThreads < static_cast<int>(p.jobs.size());
    }
    if (spawn)
        std::thread([&p] { p.work(); }).detach();
    else
        p.jobReady.notify_one();
}

bool DecodingWorkers::waitUntilIdle(double timeoutSeconds) {
    Pool& p = pool();
    std::unique_lock lock(p.mutex);
    return p.idle.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                           [&] { return p.running == 0; });
}

int DecodingWorkers::idleThreads() {
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    return p.idleThreads;
}

}  // namespace AVFoundation
