#pragma once
// The terminal in real time: between the turns of the app's loop it reads command lines from a file
// descriptor (standard input, a terminal or a redirected file) without blocking the app, runs one per
// turn through a TerminalSession, holds the next ones back while a `wait` runs, and prints the screen
// when it changed (at most four times a second while it keeps changing). `quit` or the end of the input
// stops the app's loop.

#include <atomic>
#include <deque>
#include <iosfwd>
#include <string>

#include "TerminalSession.h"
#include "foundation/RunLoop.h"

namespace lvt {

class TerminalHost : public Foundation::RunLoopHost {
  public:
    TerminalHost(int inputFd, std::ostream& out);
    ~TerminalHost() override;
    TerminalHost(const TerminalHost&) = delete;
    TerminalHost& operator=(const TerminalHost&) = delete;

    void wait(Foundation::TimeInterval seconds) override;
    void wake() override;

  private:
    void readInput();
    // Runs the next command when one is due. Returns whether one ran.
    bool runNextCommand(Foundation::TimeInterval now);

    TerminalSession session_;
    int input_;
    int wakePipe_[2] = {-1, -1};
    std::atomic<bool> wakePending_{false};
    std::string partial_;
    std::deque<std::string> lines_;
    bool inputEnded_ = false;
    bool started_ = false;
    bool commandRan_ = false;
    Foundation::TimeInterval resumeAt_ = 0;
    Foundation::TimeInterval lastPrint_ = 0;
};

}  // namespace lvt
