#pragma once
// The app at a terminal: the screen printed as its numbered text dump (what lies on the screen), and
// commands that act on it:
//   tap N | tap "text" | slide N VALUE[%] | type TEXT | delete [N] | clear | return | back
//   swipe left|right|up|down | scroll N | shot FILE.png | wait SECONDS | show | quit | help
// The screen is printed once it has settled (no animation running and nothing changed for settleTime,
// or longestSettle at the most; a slider or progress bar moving on as something plays is no change) at
// the start and after each command that acts on it (and after a `wait`), and at once on `show`; a
// screen equal to the one printed last is not printed again. A change that comes later on its own (a
// reply, a download's progress) is not printed: once it has settled, one line says so when what there
// is to touch has changed. A view that comes over the screen on its own (an ad, an alert, a notice or a
// message toast, though it lets touches through) is printed once it has settled, and so is the screen it
// leaves when it goes on its own (an ad ended, an alert, a notice or a message toast closed by its
// timer); verbose, every settled change is printed. Echoing, each command is printed
// before what it causes (what is typed into a secure field as dots).
//
// Numbers refer to the screen printed last; an element keeps its number while it stays on the screen
// (see ScreenDump). `tap N` touches the element the screen as it is now numbers N (moved, or remade
// alike in its place), and is refused once it has left the screen or while something covers it, the
// answer saying which. `tap "text"` looks at the screen as it is now (see ScreenDump::search): an element
// that reads the text whole is touched (of several, the first wholly on the screen, and a line names it:
// `touched [6] "Lạc Trôi", one of 3 that read "Sơn Tùng M-TP"`); else the only one that holds it
// as a part, and a line names it (`touched [6] "Phát ngẫu nhiên"`); of several, none, and the line lists
// them with their numbers. A disabled control, named by its number or its text, is not touched: a line
// says so (`[25] "Bài tiếp" is disabled.`). `slide N VALUE` drags slider N's thumb to the value, in the
// slider's units or with `%` as a percentage of its range, as a finger would (it sends what a drag sends).
// `delete [N]` deletes N characters (1 when not given) from the end of the focused field as Backspace does,
// and `clear` all it holds. A command that cannot be carried out (unknown, a number out of range, a text that
// matches nothing, nothing focused) gets a one-line answer and changes nothing. The session runs commands;
// who drives it (a script on the virtual clock in tests, the terminal in real time) waits the seconds of
// `wait` and calls update() as the loop turns.

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "ScreenDump.h"
#include "foundation/RunLoop.h"

namespace lvt {

class TerminalSession {
  public:
    struct Outcome {
        bool quit = false;
        double wait = 0;  // seconds to let pass before the next command
    };
    static constexpr Foundation::TimeInterval settleTime = 0.3;
    static constexpr Foundation::TimeInterval longestSettle = 3;

    explicit TerminalSession(std::ostream& out, bool verbose = false) : out_(out), verbose_(verbose) {}

    Outcome execute(const std::string& line);
    // Looks at the screen on the main run loop's clock and prints it when it is due and has settled (or
    // says once that it has changed). Returns whether it printed the screen.
    bool update();
    // Seconds until update() would like to look again, or a negative number when only a command can make
    // it print.
    Foundation::TimeInterval nextLook() const;
    // Whether a screen is due (after a command, until it has been printed).
    bool isScreenDue() const { return dueFrom_.has_value(); }
    // Prints the screen now.
    void showScreen();
    // How many screens have been printed.
    std::size_t screensPrinted() const { return printed_; }
    // Whether each command is printed ("> " and the line) before its answer and screen, for a transcript
    // of commands that were not typed at a terminal; what is typed into a secure field is masked.
    void echoCommands(bool echo) { echo_ = echo; }

    // Runs the commands of `in` on the virtual clock: after each, the work it caused, the `wait` it asks
    // for, and the clock moved on until the screen has been printed. Stops at `quit` or at the end of the
    // input.
    void runScript(std::istream& in);
    // Moves the virtual clock on until no screen is due.
    void settle();

  private:
    const ScreenDump& shownDump();
    ScreenDump dumpNow() const;
    void print(ScreenDump dump);
    void due(double after = 0);
    Outcome tap(const std::string& argument);
    // `slide N VALUE`: slider N dragged to the value (in its own units, or a percentage of its range).
    Outcome slide(const std::string& argument);
    // Element `number` of the screen printed last (`argument` as typed) as the screen is now, or null
    // once it has left the screen or is covered, said in one line.
    std::shared_ptr<UIKit::UIView> numbered(const std::string& argument, long number);
    // Whether `view` is a disabled control, then said in one line (`[25] "Bài tiếp" is disabled.`) and
    // not touched.
    bool refusedAsDisabled(const std::shared_ptr<UIKit::UIView>& view, long number, const std::string& name);
    // `delete [N]` (N characters back from the end of the focused field) and `clear` (all of them).
    Outcome deleteBackward(const std::string& command, const std::string& argument);
    void echo(const std::string& line, const std::string& command);
    void shot(const std::string& file);
    void answer(const std::string& text);

    std::ostream& out_;
    bool verbose_;
    bool echo_ = false;
    std::optional<ScreenDump> shown_;
    std::size_t printed_ = 0;
    // A screen is due from this time (the start, a command, the end of a wait).
    std::optional<Foundation::TimeInterval> dueFrom_ = 0.0;
    // The screen as last looked at, and when it last changed.
    std::optional<std::size_t> observed_;
    Foundation::TimeInterval changedAt_ = 0;
    std::size_t checked_ = 0;  // the screen last compared with the printed one
    bool noted_ = false;       // the change since the last print has been told
};

}  // namespace lvt
