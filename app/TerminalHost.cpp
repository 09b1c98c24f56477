#include "TerminalHost.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace lvt {

namespace {
constexpr Foundation::TimeInterval printInterval = 0.25;
}

TerminalHost::TerminalHost(int inputFd, std::ostream& out) : session_(out), input_(inputFd) {
    if (::pipe2(wakePipe_, O_NONBLOCK | O_CLOEXEC) != 0)
        wakePipe_[0] = wakePipe_[1] = -1;
}

TerminalHost::~TerminalHost() {
    for (int fd : wakePipe_)
        if (fd >= 0)
            ::close(fd);
}

void TerminalHost::wake() {
    if (wakePipe_[1] >= 0 && !wakePending_.exchange(true)) {
        const char byte = 1;
        [[maybe_unused]] auto written = ::write(wakePipe_[1], &byte, 1);
    }
}

void TerminalHost::readInput() {
    char buffer[4096];
    const auto n = ::read(input_, buffer, sizeof buffer);
    if (n <= 0) {
        inputEnded_ = n == 0 || (errno != EAGAIN && errno != EINTR);
        if (inputEnded_ && !partial_.empty()) {
            lines_.push_back(partial_);
            partial_.clear();
        }
        return;
    }
    partial_.append(buffer, static_cast<std::size_t>(n));
    for (auto end = partial_.find('\n'); end != std::string::npos; end = partial_.find('\n')) {
        lines_.push_back(partial_.substr(0, end));
        partial_.erase(0, end + 1);
    }
}

bool TerminalHost::runNextCommand(Foundation::TimeInterval now) {
    if (lines_.empty() || now < resumeAt_)
        return false;
    const auto line = lines_.front();
    lines_.pop_front();
    const auto outcome = session_.execute(line);
    if (outcome.quit) {
        lines_.clear();
        inputEnded_ = true;
        Foundation::RunLoop::main().stop();
    }
    resumeAt_ = now + outcome.wait;
    commandRan_ = true;
    return true;
}

void TerminalHost::wait(Foundation::TimeInterval seconds) {
    auto& loop = Foundation::RunLoop::main();
    const auto now = loop.now();
    if (!started_) {
        started_ = true;
        session_.showScreen(true);
        lastPrint_ = now;
    }

    // The screen as the last turn left it: after a command at once, else no more often than the interval.
    Foundation::TimeInterval printDue = -1;
    if (commandRan_ || now - lastPrint_ >= printInterval) {
        if (session_.showScreen())
            lastPrint_ = now;
        commandRan_ = false;
    } else {
        printDue = lastPrint_ + printInterval - now;
    }

    // One command per turn, so that the work each causes runs before the next.
    if (runNextCommand(now))
        return;
    if (inputEnded_ && lines_.empty() && now >= resumeAt_) {
        loop.stop();
        return;
    }

    Foundation::TimeInterval timeout = seconds;
    auto limit = [&timeout](Foundation::TimeInterval t) { timeout = timeout < 0 ? t : std::min(timeout, t); };
    if (!lines_.empty() || inputEnded_)
        limit(std::max(0.0, resumeAt_ - now));
    if (printDue >= 0)
        limit(printDue);

    pollfd fds[2] = {{wakePipe_[0], POLLIN, 0}, {inputEnded_ ? -1 : input_, POLLIN, 0}};
    const int ms = timeout < 0 ? -1 : static_cast<int>(std::ceil(timeout * 1000));
    if (::poll(fds, 2, ms) <= 0)
        return;
    if (fds[0].revents & POLLIN) {
        wakePending_ = false;
        char drain[64];
        while (::read(wakePipe_[0], drain, sizeof drain) > 0) {
        }
    }
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR))
        readInput();
}

}  // namespace lvt
