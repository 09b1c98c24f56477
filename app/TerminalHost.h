#pragma once
// The terminal in real time: between the turns of the app's loop it reads command lines from a file
// descriptor (standard input, a terminal or a redirected file) without blocking the app, runs one per
// turn through a TerminalSession, holds the next ones back while a `wait` runs, and lets the session
// look at the screen as the loop turns (it prints the screen once it has settled after each command).
// Commands that do not come from a terminal are printed as they run.
// `quit` or the end of the input stops the app's loop, once the screen due has been printed.

#include <atomic>
#include <deque>
#include <iosfwd>
#include <string>

#include "TerminalSession.h"
#include "foundation/RunLoop.h"

namespace lvt {

class TerminalHost : public Foundation::RunLoopHost {
  public:
    TerminalHost(int inputFd, std::ostream& out, bool verbose = false);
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
    Foundation::TimeInterval resumeAt_ = 0;
    Foundation::TimeInterval lastLook_ = -1;
};

}  // namespace lvt
