#pragma once
// The app at a terminal: the screen printed as its numbered text dump, and commands that act on it:
//   tap N | tap "text" | type TEXT | return | back | swipe left|right|up|down | scroll N | shot FILE.png
//   wait SECONDS | quit | help
// Numbers refer to the screen printed last. A command that cannot be carried out (unknown, a number out
// of range, a text that matches nothing, nothing focused) gets a one-line answer and changes nothing.
// The session runs commands; who drives it (a script on the virtual clock in tests, the terminal in
// real time) waits the seconds of `wait`.

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "ScreenDump.h"

namespace lvt {

class TerminalSession {
  public:
    struct Outcome {
        bool quit = false;
        double wait = 0;  // seconds to let pass before the next command
    };

    explicit TerminalSession(std::ostream& out) : out_(out) {}

    Outcome execute(const std::string& line);
    // Prints the screen when it differs from the one printed last (or always, when `force`). Returns
    // whether it printed.
    bool showScreen(bool force = false);

    // Runs the commands of `in` on the virtual clock: after each, the work it caused; `wait` advances
    // the clock. Stops at `quit` or at the end of the input.
    void runScript(std::istream& in);

  private:
    const ScreenDump& currentDump();
    Outcome tap(const std::string& argument);
    void shot(const std::string& file);
    void answer(const std::string& text);

    std::ostream& out_;
    std::optional<ScreenDump> shown_;
};

}  // namespace lvt
