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

LibraryWriteQueue::LibraryWriteQueue(std::function<void(const std::string&)> notWritten)
    : notWritten_(std::move(notWritten)) {}

void LibraryWriteQueue::add(Write write, std::string what) {
    Foundation::Log::info(kLog, "The library is locked by another connection; written once it goes: " + what);
    waiting_.push_back({std::move(write), std::move(what)});
    schedule();
}

bool LibraryWriteQueue::writeWaiting() {
    // A change made while one that waited is written (by what its writing calls) comes after the others.
    if (writing_)
        return false;
    writing_ = true;
    while (!waiting_.empty()) {
        Change change = std::move(waiting_.front());
        waiting_.pop_front();
        const Outcome outcome = change.write();
        if (outcome == Outcome::locked) {
            waiting_.push_front(std::move(change));
            writing_ = false;
            schedule();
            return false;
        }
        if (outcome == Outcome::written) {
            Foundation::Log::info(kLog, "Written now that the lock has gone: " + change.what);
            continue;
        }
        Foundation::Log::error(kLog, "A change of the library can never be written, told: " + change.what);
        // On a later turn: the statement that found it is not the place to run the shell's answer.
        if (notWritten_)
            Foundation::RunLoop::main().async([told = notWritten_, what = change.what] { told(what); });
    }
    writing_ = false;
    if (timer_)
        timer_->invalidate();
    timer_.reset();
    return true;
}

void LibraryWriteQueue::end() {
    if (writeWaiting())
        return;
    for (const Change& change : waiting_)
        Foundation::Log::error(
            kLog, "The library stayed locked to the end of the run; not written: " + change.what);
    waiting_.clear();
}

void LibraryWriteQueue::schedule() {
    if (timer_ && timer_->isValid())
        return;
    std::weak_ptr<LibraryWriteQueue> weak = weak_from_this();
    timer_ = Foundation::Timer::scheduledTimer(kRetrySeconds, true, [weak](Foundation::Timer&) {
        if (auto self = weak.lock())
            self->writeWaiting();
    });
}

}  // namespace lvt
