/*
 * Keeps changes of the library that could not be written and replays them first in, first out.
 * Adding one also makes sure a repeating timer runs, and each tick starts a pass that works from
 * the front until the queue is empty or a change has to wait. The end of the run makes one last
 * pass and logs what is left. The queue, the timer and the writing flag carry no lock, so calls
 * must not overlap on several threads.
 */
#include "database/LibraryWriteQueue.h"

#include <utility>

#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "foundation/Timer.h"

namespace lvt {

namespace {

constexpr const char* kLog = "database";

}  // namespace

LibraryWriteQueue::~LibraryWriteQueue() {
    if (timer_)
        timer_->invalidate();
}

LibraryWriteQueue::LibraryWriteQueue(NotWritten notWritten, PassEnded passEnded)
    : notWritten_(std::move(notWritten)), passEnded_(std::move(passEnded)) {}

void LibraryWriteQueue::add(Write write, std::string what, LibraryChange::Kind kind) {
    Foundation::Log::info(kLog, "A change of the library waits its turn: " + what);
    waiting_.push_back({std::move(write), std::move(what), kind});
    schedule();
}

bool LibraryWriteQueue::writeWaiting() {
    // A change made while one that waited is written (by what its writing calls) comes after the others.
    if (writing_)
        return false;
    writing_ = true;
    std::vector<LibraryChange::Kind> failed;
    bool left = false;
    bool took = false;
    while (!waiting_.empty()) {
        Change change = std::move(waiting_.front());
        waiting_.pop_front();
        const Outcome outcome = change.write();
        if (outcome == Outcome::locked || outcome == Outcome::damaged || outcome == Outcome::full) {
            // Back to the front, so the order holds: with A, B and C waiting and B locked, A is
            // gone and B, C remain.
            waiting_.push_front(std::move(change));
            left = true;
            break;
        }
        took = true;
        if (outcome == Outcome::written) {
            Foundation::Log::info(kLog, "Written in its turn: " + change.what);
            continue;
        }
        Foundation::Log::error(kLog, "A change of the library can never be written, told: " + change.what);
        failed.push_back(change.kind);
    }
    if (took && passEnded_)
        passEnded_();
    writing_ = false;
    // On a later turn, together: the statement that found them is not the place to run the shell's answer.
    if (!failed.empty() && notWritten_)
        Foundation::RunLoop::main().async([told = notWritten_, failed] { told(failed); });
    if (left) {
        schedule();
        return false;
    }
    if (timer_)
        timer_->invalidate();
    timer_.reset();
    return true;
}

void LibraryWriteQueue::end() {
    if (writeWaiting())
        return;
    for (const Change& change : waiting_)
        Foundation::Log::error(kLog,
                               "Not written by the end of the run; kept for the next start: " + change.what);
}

void LibraryWriteQueue::schedule() {
    // A running timer is kept, so a burst of additions does not keep pushing the next try back.
    if (timer_ && timer_->isValid())
        return;
    // The queue owns the timer, so a strong pointer in its callback would keep both alive for
    // good. The queue must itself be held by a shared_ptr, or this pointer is empty and the ticks
    // do nothing.
    std::weak_ptr<LibraryWriteQueue> weak = weak_from_this();
    timer_ = Foundation::Timer::scheduledTimer(kRetrySeconds, true, [weak](Foundation::Timer&) {
        if (auto self = weak.lock())
            self->writeWaiting();
    });
}

}  // namespace lvt
