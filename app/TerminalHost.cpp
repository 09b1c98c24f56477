#include "TerminalHost.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace lvt {

namespace {
// The screen is looked at no more often than this while the loop turns fast (an animation).
constexpr Foundation::TimeInterval lookInterval = 0.05;
}  // namespace

TerminalHost::TerminalHost(int inputFd, std::ostream& out, bool verbose)
    : session_(out, verbose), input_(inputFd) {
    // Read from a pipe or a file, the commands are not on the terminal already: a transcript shows each
    // before what it caused.
    session_.echoCommands(!::isatty(inputFd));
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
    return true;
}

void TerminalHost::wait(Foundation::TimeInterval seconds) {
    auto& loop = Foundation::RunLoop::main();
    auto now = loop.now();
    if (lastLook_ < 0 || now - lastLook_ >= lookInterval) {
        session_.update();
        lastLook_ = now;
    }

    // One command per turn, so that the work each causes runs before the next; a screen due is printed
    // before the next command runs.
    const bool screenDue = session_.isScreenDue();
    if (!screenDue && runNextCommand(now))
        return;
    if (inputEnded_ && lines_.empty() && now >= resumeAt_ && !screenDue) {
        loop.stop();
        return;
    }

    Foundation::TimeInterval timeout = seconds;
    auto limit = [&timeout](Foundation::TimeInterval t) { timeout = timeout < 0 ? t : std::min(timeout, t); };
    if (!lines_.empty() || inputEnded_)
        limit(std::max(0.0, resumeAt_ - now));
    if (const auto look = session_.nextLook(); look >= 0)
        limit(std::max(look, lookInterval - (now - lastLook_)));

    pollfd fds[2] = {{wakePipe_[0], POLLIN, 0}, {inputEnded_ ? -1 : input_, POLLIN, 0}};
    const int ms = timeout < 0 ? -1 : static_cast<int>(std::ceil(timeout * 1000));
    if (::poll(fds, 2, ms) <= 0)
        return;
    if (fds[0].revents & POLLIN) {
        // Drained before the mark is cleared: a wake that comes after the drain finds the mark clear and
        // writes again. Cleared first, a wake between the two would leave the mark set with the pipe empty,
        // and no later wake would write: the loop would sleep through every post to it from then on.
        char drain[64];
        while (::read(wakePipe_[0], drain, sizeof drain) > 0) {
        }
        wakePending_ = false;
    }
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR))
        readInput();
}

}  // namespace lvt
