/*
 * Turns command lines into touches and typing on the app's window, and prints the screen once it
 * has calmed down. execute() parses one line, acts through ScreenActions and, when the action took
 * effect, marks a screen as due; a later update() does the printing, so the caller has to keep
 * calling update() as the loop turns. The dump kept in shown_ joins the two halves: it decides
 * which element numbers a command may use and whether a new dump differs enough to print.
 * runScript() drives the same steps from a stream, advancing the loop itself.
 */
#include "TerminalSession.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <istream>
#include <limits>
#include <ostream>

#include "ScreenActions.h"
#include "WindowPicture.h"
#include "foundation/RunLoop.h"
#include "uikit/UIControl.h"
#include "uikit/UIProgressView.h"
#include "uikit/UISlider.h"
#include "uikit/UITextField.h"
#include "uikit/UITouchInjection.h"
#include "uikit/UIViewAnimation.h"
#include "uikit/UIWebView.h"
#include "uikit/UIWindow.h"

namespace lvt {

namespace {

// Printed by `help` and after an unknown command. execute() matches the command words on its own,
// so a command added there has to be listed here as well.
const char* const helpText =
    "Commands: tap N | tap \"text\" | slide N VALUE[%] | type TEXT | delete [N] | clear | return | back | "
    "swipe left|right|up|down | scroll N (points, negative: up) | shot FILE.png | wait SECONDS | show | quit";

// Carriage returns count as blanks, so a line from a file with CRLF endings parses like any other.
// A line of blanks alone gives an empty string, which execute() ignores.
std::string trim(const std::string& s) {
    const auto begin = s.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return {};
    const auto end = s.find_last_not_of(" \t\r\n");
    return s.substr(begin, end - begin + 1);
}

// The whole text has to be the number: "12" gives 12, while "12a", " 12", "+12", an empty text and
// a value too large for T give nothing. For a double, from_chars also reads "inf" and "nan", which
// is why callers test std::isfinite.
template <class T>
std::optional<T> number(const std::string& text) {
    T value{};
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

// What the settling of the screen watches: each view's class, frame, bounds' origin, state and text, but not
// the value of a slider or a progress bar nor the thumb or bar that shows it (they move on while something
// plays, as does a layer's picture): a playing song or ad would keep the screen from ever settling.
void appendLook(const UIKit::UIView& view, std::string& look) {
    // Each view adds its own line and then those of its subviews, depth first, so a view added,
    // removed or reordered changes the string as surely as one that moved.
    look += view.className() + " " + CoreGraphics::toString(view.frame());
    // A scroll view's content moving (a drag gliding on) moves what lies on the screen.
    if (const auto origin = view.bounds().origin; origin != UIKit::CGPoint{})
        look += " origin " + CoreGraphics::toString(origin);
    if (view.isHidden())
        look += " hidden";
    look += " " + std::to_string(view.alpha()) + " " + std::to_string(view.tag());
    if (auto control = dynamic_cast<const UIKit::UIControl*>(&view); control && control->isSelected())
        look += " selected";
    // Not the value, nor the thumb or bar that shows it.
    if (dynamic_cast<const UIKit::UISlider*>(&view) || dynamic_cast<const UIKit::UIProgressView*>(&view)) {
        // Returns before the subviews are walked, which leaves the thumb or bar out. The slider's
        // own frame, alpha and tag are already in, so moving or hiding the slider itself still
        // counts as a change.
        look += "\n";
        return;
    }
    if (auto text = view.dumpText())
        look += " " + *text;
    if (auto web = dynamic_cast<const UIKit::UIWebView*>(&view))
        for (const auto& line : web->dumpTextLines())
            look += "\n| " + line;
    look += "\n";
    for (const auto& sub : view.subviews())
        appendLook(*sub, look);
}

// A value as a person writes it: 245, 0.5.
std::string shortNumber(double value) {
    // %g keeps six significant digits and drops trailing zeros, so 32 characters are ample for any
    // double.
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The focused text field or view, or null.
std::shared_ptr<UIKit::UIResponder> focused() {
    // Null both when there is no window and when the window has no first responder; callers treat
    // the two alike.
    auto window = ScreenActions::window();
    return window ? window->firstResponder() : nullptr;
}

// A dot for each character of `text`, as a secure field shows it.
std::string masked(const std::string& text) {
    // Counts characters, not bytes: in UTF-8 the bytes after the first of a character have the
    // form 10xxxxxx and are skipped. "é" is two bytes and gives one dot.
    std::string dots;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            dots += "\u2022";
    return dots;
}

// An element as the terminal names it: [6] "Phát ngẫu nhiên".
std::string quoted(long number, const std::string& text) {
    return "[" + std::to_string(number) + "] \"" + text + "\"";
}

}  // namespace

// Has to run before the command does, since it asks which field has the focus now, the one the
// text is about to go to.
void TerminalSession::echo(const std::string& line, const std::string& command) {
    // What is typed into a secure field is shown as the field shows it.
    auto field = std::dynamic_pointer_cast<UIKit::UITextField>(focused());
    if (command == "type" && field && field->isSecureTextEntry)
        out_ << "> type " << masked(line.substr(line.find(' ') + 1)) << "\n";
    else
        out_ << "> " << line << "\n";
    out_ << std::flush;
}

TerminalSession::Outcome TerminalSession::deleteBackward(const std::string& command,
                                                         const std::string& argument) {
    // Stays empty when the argument is no number, or when `clear` is given an argument; both are
    // refused below together with counts under 1.
    std::optional<long> count;
    if (command == "delete")
        count = argument.empty() ? std::optional<long>(1) : number<long>(argument);
    else if (argument.empty())
        count = std::numeric_limits<long>::max();  // clear: until nothing is left
    if (!count || *count < 1) {
        answer(command == "delete" ? "delete takes a number of characters to delete, 1 or more."
                                   : "clear takes nothing: it empties the focused field.");
        return {};
    }
    if (!focused()) {
        answer("Nothing takes typing: tap a text field first.");
        return {};
    }
    // Stops at the first deletion that is refused, so `delete 10` in a field of four characters
    // deletes four and still counts as done. The same stop is what ends `clear`, whose count is
    // the largest long.
    long deleted = 0;
    while (deleted < *count && ScreenActions::deleteBackward())
        ++deleted;
    if (deleted == 0)
        answer("The focused field has nothing to delete.");
    else
        due();
    return {};
}

void TerminalSession::answer(const std::string& text) {
    out_ << text << "\n" << std::flush;
}

// Passing the dump shown last as the previous one lets an element keep its number from one dump to
// the next, which numbered() relies on.
ScreenDump TerminalSession::dumpNow() const {
    return ScreenDump(ScreenActions::window(),
                      {.onScreenOnly = true, .previous = shown_ ? &*shown_ : nullptr});
}

// Before anything has been printed, the present screen is taken as the shown one, so commands that
// use numbers have a dump to look them up in.
const ScreenDump& TerminalSession::shownDump() {
    if (!shown_)
        shown_.emplace(dumpNow());
    return *shown_;
}

// The marks are cleared even when the text turns out to be the same: the screen due has been
// answered for, and the present look needs no second check by update(). printed_ goes up only when
// a screen is really written, which is how update() tells the two outcomes apart.
void TerminalSession::print(ScreenDump dump) {
    dueFrom_.reset();
    noted_ = false;
    checked_ = observed_.value_or(0);
    if (shown_ && shown_->text() == dump.text()) {
        answer("The screen has not changed.");
        return;
    }
    out_ << "---- screen (" << dump.elementCount() << " to touch) ----\n" << dump.text() << std::flush;
    shown_ = std::move(dump);
    ++printed_;
}

// The dump is taken before shown_ is dropped; the other way round it would have no previous dump
// to take its numbers from.
void TerminalSession::showScreen() {
    auto dump = dumpNow();
    shown_.reset();  // printed even when it has not changed
    print(std::move(dump));
}

// Replaces a due time set earlier. With `after` above zero, as for `wait`, update() prints nothing
// until that time has come.
void TerminalSession::due(double after) {
    dueFrom_ = Foundation::RunLoop::main().now() + after;
}

// Returns true only when a screen was written. A false result can still mean that a due screen was
// dealt with, by saying that it has not changed, or that a short notice was given.
bool TerminalSession::update() {
    const auto now = Foundation::RunLoop::main().now();
    auto window = ScreenActions::window();
    std::string tree;
    if (window)
        appendLook(*window, tree);
    const auto look = std::hash<std::string>{}(tree);
    // The first call finds observed_ empty and so counts as a change, which starts the quiet time
    // from there.
    if (observed_ != look) {
        observed_ = look;
        changedAt_ = now;
    }
    const bool animating = UIKit::UIViewAnimationRecorder::shared().runningCount() > 0;
    if (dueFrom_) {
        if (now < *dueFrom_)
            return false;
        // Quiet time runs from the later of the last change and the due time. After a tap at 10.0
        // with a last change at 10.4 it runs from 10.4; after `wait 2` at 10.0 with no change
        // since, it runs from 12.0. The limit below prints a screen that never becomes quiet once
        // longestSettle has passed since the due time.
        const bool settled = !animating && now - std::max(changedAt_, *dueFrom_) >= settleTime;
        if (!settled && now - *dueFrom_ < longestSettle)
            return false;
        const auto before = printed_;
        print(dumpNow());
        return printed_ != before;
    }
    // A change on its own, once it has settled: printed when verbose, when a view came over the screen
    // (an ad, an alert: it is what the window shows, and the numbers printed last no longer reach what
    // they named; a notice or a message toast: it is to be read, though the numbers still reach their
    // elements) or when one that lay over it has gone (an ad ended, a notice or a message closed by its
    // timer: the screen it left is what the listener waits for), else told once when it brings
    // something new to touch or takes something away.
    if (!shown_ || look == checked_ || animating || now - changedAt_ < settleTime)
        return false;
    // Set before the tests that may return, so one settled look is weighed once and nextLook()
    // stops asking for turns on its account.
    checked_ = look;
    const bool overOrGone = shown_->somethingCameOver() || shown_->somethingWentAway();
    // Once the notice has been given, further changes of the ordinary kind stay silent until
    // print() clears noted_.
    if (noted_ && !verbose_ && !overOrGone)
        return false;
    auto dump = dumpNow();
    if (dump.text() == shown_->text())
        return false;  // changed off the screen only
    if (verbose_ || overOrGone) {
        print(std::move(dump));
        return true;
    }
    // Differences in text alone, with the same elements to touch, pass without a word here.
    if (!dump.sameElements(*shown_)) {
        answer("The screen has changed: show prints it.");
        noted_ = true;
    }
    return false;
}

// Seconds until update() is worth calling again, or -1 when nothing is pending. A screen due in 2
// seconds gives 2; once that time has passed and the screen is still settling, the difference is
// negative and the floor of 0.05 keeps the caller from spinning.
Foundation::TimeInterval TerminalSession::nextLook() const {
    const auto now = Foundation::RunLoop::main().now();
    if (dueFrom_)
        return std::max(*dueFrom_ - now, 0.05);
    if (shown_ && observed_ != checked_)
        return std::max(changedAt_ + settleTime - now, 0.05);
    return -1;
}

// A true result means the refusal has already been printed, so the caller just returns. A view
// that is not a UIControl is never refused here.
bool TerminalSession::refusedAsDisabled(const std::shared_ptr<UIKit::UIView>& view, long number,
                                        const std::string& name) {
    auto control = std::dynamic_pointer_cast<UIKit::UIControl>(view);
    if (!control || control->isEnabled())
        return false;
    answer(quoted(number, name) + " is disabled.");
    return true;
}

// The number is checked twice: first against the screen shown last, the one the user chose it
// from, then against the screen as it is now, which yields the live view. On null the reason has
// already been printed.
std::shared_ptr<UIKit::UIView> TerminalSession::numbered(const std::string& argument, long number) {
    const auto numbers = shownDump().numbers();
    if (std::find(numbers.begin(), numbers.end(), number) == numbers.end()) {
        answer("There is no element " + argument + " on the screen printed last.");
        return nullptr;
    }
    // The screen as it is now numbers the element alike, wherever it has moved, whatever view now shows it.
    const auto now = dumpNow();
    if (auto view = now.element(number))
        return view;
    // The words come from the shown dump, because the element can no longer be reached in the
    // present one.
    const auto text = shownDump().textOf(number);
    const auto named = "Element " + argument + (text.empty() ? std::string() : " (\"" + text + "\")");
    if (now.absence(number) == ScreenDump::Absence::covered)
        answer(named + " is covered by what has come over it: show prints the screen as it is.");
    else
        answer(named + " has left the screen: show prints it as it is.");
    return nullptr;
}

// Both forms end with a view, its number and its name, so the disabled check and the tap are
// shared. Text is searched for in the screen as it is now, while a number refers to the screen
// shown last.
TerminalSession::Outcome TerminalSession::tap(const std::string& argument) {
    std::shared_ptr<UIKit::UIView> view;
    long touchedNumber = 0;
    std::string touched;  // the line naming the element touched, when the text did not name it alone
    std::string name;     // the words of the element to touch, as printed
    std::optional<UIKit::CGPoint> point;  // where the words read are touched, when not at its centre
    // The size test keeps a lone quote mark from serving as both the opening and the closing one.
    if (argument.size() >= 2 && argument.front() == '"' && argument.back() == '"') {
        const auto text = argument.substr(1, argument.size() - 2);
        const auto now = dumpNow();
        const auto found = now.search(text);
        if (found.elements.empty()) {
            answer("Nothing to touch on the screen reads \"" + text + "\".");
            return {};
        }
        // A part of a text found in several places is refused, since any choice would be a guess.
        // Several elements that read exactly the text are accepted: pick() chooses one, and the
        // reply says out of how many.
        if (!found.whole && found.elements.size() > 1) {
            std::string list;
            for (const auto& reading : found.elements)
                list += (list.empty() ? "" : ", ") + quoted(reading.number, reading.text);
            answer("Nothing touched: \"" + text + "\" is part of several texts: " + list +
                   ". Tap one by its number or its whole text.");
            return {};
        }
        const auto chosen = now.pick(found);
        view = chosen->view;
        point = chosen->point;
        touchedNumber = chosen->number;
        name = now.textOf(chosen->number);
        if (!found.whole)
            touched = "touched " + quoted(chosen->number, chosen->text);
        else if (found.elements.size() > 1)
            touched = "touched " + quoted(chosen->number, name) + ", one of " +
                      std::to_string(found.elements.size()) + " that read \"" + text + "\"";
    } else if (auto n = number<long>(argument)) {
        view = numbered(argument, *n);
        if (!view)
            return {};
        touchedNumber = *n;
        name = shownDump().textOf(*n);
    } else {
        answer("tap takes an element's number or its text in quotes.");
        return {};
    }
    if (refusedAsDisabled(view, touchedNumber, name))
        return {};
    if (!(point ? ScreenActions::tap(*point) : ScreenActions::tap(view))) {
        answer("The tap reached nothing (the screen is busy or the element has gone).");
        return {};
    }
    // Said only after the tap went through, so the reply never names an element that was not
    // touched.
    if (!touched.empty())
        answer(touched);
    due();
    return {};
}

TerminalSession::Outcome TerminalSession::slide(const std::string& argument) {
    // `slide 7 50%` splits into "7" and "50%", and the percent sign is cut off before the number
    // is read. Without a space the value is empty, fails to parse and leads to the usage message.
    const auto space = argument.find(' ');
    const auto which = argument.substr(0, space);
    const auto valueText = space == std::string::npos ? std::string() : trim(argument.substr(space + 1));
    const bool percent = !valueText.empty() && valueText.back() == '%';
    const auto n = number<long>(which);
    const auto value = number<double>(percent ? valueText.substr(0, valueText.size() - 1) : valueText);
    // "nan" parses as a double and is neither below nor above a limit, so it would pass the range
    // test further down if it were not stopped here.
    if (!n || !value || !std::isfinite(*value)) {
        answer(
            "slide takes a slider's number and a value, in its own units or as a percentage (slide 7 "
            "50%).");
        return {};
    }
    auto view = numbered(which, *n);
    if (!view)
        return {};
    auto slider = std::dynamic_pointer_cast<UIKit::UISlider>(view);
    if (!slider) {
        answer("Element " + which + " is not a slider.");
        return {};
    }
    if (refusedAsDisabled(slider, *n, shownDump().textOf(*n)))
        return {};
    const double low = slider->minimumValue(), high = slider->maximumValue();
    // On a slider from 0 to 300, 50% gives 0 + 50 / 100 * 300 = 150. A plain value is taken in the
    // slider's own units.
    const double target = percent ? low + *value / 100 * (high - low) : *value;
    // Tested before the range: on a slider from 0 to 0, the value 0 or any percentage from 0 to
    // 100 would otherwise count as a valid target.
    if (high <= low) {
        answer("Slider " + which + " cannot move now (it goes from " + shortNumber(low) + " to " +
               shortNumber(high) + ").");
        return {};
    }
    if ((percent && (*value < 0 || *value > 100)) || (!percent && (target < low || target > high))) {
        answer("Slider " + which + " goes from " + shortNumber(low) + " to " + shortNumber(high) +
               " (0% to 100%).");
        return {};
    }
    if (!ScreenActions::slide(slider, static_cast<float>(target)))
        answer("The slide reached nothing (the screen is busy or the slider has gone).");
    else
        due();
    return {};
}

// Does not call due(), as saving a picture does not alter the screen. The name is the whole rest
// of the line, so it may contain spaces.
void TerminalSession::shot(const std::string& file) {
    if (file.empty()) {
        answer("shot takes a file name, such as shot home.png.");
        return;
    }
    auto window = ScreenActions::window();
    auto picture = window ? WindowPicture::paint(*window, 2) : nullptr;
    if (!picture || !WindowPicture::writePng(*picture, file))
        answer("The picture could not be saved to " + file + ".");
    else
        answer("Saved " + file + ".");
}

// Commands that take no argument match only when none is given, so `quit now` falls through to the
// unknown command reply instead of quitting. The returned Outcome tells the caller whether to stop
// and how long to hold back the next line.
TerminalSession::Outcome TerminalSession::execute(const std::string& input) {
    const auto line = trim(input);
    if (line.empty())
        return {};
    const auto space = line.find(' ');
    const auto command = line.substr(0, space);
    const auto argument = space == std::string::npos ? std::string() : trim(line.substr(space + 1));
    if (echo_)
        echo(line, command);

    if (command == "quit" && argument.empty())
        return {.quit = true};
    if (command == "help" && argument.empty()) {
        answer(helpText);
        return {};
    }
    if (command == "tap")
        return tap(argument);
    if (command == "slide")
        return slide(argument);
    // Uses `line` rather than `argument`, whose leading blanks are trimmed: `type` followed by two
    // spaces and "a" types a space and then "a".
    if (command == "type") {
        // The text as typed: only the one space after the command is not part of it.
        auto text = space == std::string::npos ? std::string() : line.substr(space + 1);
        if (text.empty())
            answer("type takes the text to type.");
        else if (!focused())
            answer("Nothing takes typing: tap a text field first.");
        else if (!ScreenActions::type(text))
            answer("The focused field did not take the text.");
        else
            due();
        return {};
    }
    if (command == "delete" || command == "clear")
        return deleteBackward(command, argument);
    if (command == "return" && argument.empty()) {
        if (!ScreenActions::submit())
            answer("Nothing focused to submit: tap a text field first.");
        else
            due();
        return {};
    }
    if (command == "back" && argument.empty()) {
        if (!ScreenActions::goBack())
            answer("There is nothing to go back from.");
        else
            due();
        return {};
    }
    if (command == "swipe") {
        static const std::pair<const char*, ScreenActions::Direction> directions[] = {
            {"left", ScreenActions::Direction::left},
            {"right", ScreenActions::Direction::right},
            {"up", ScreenActions::Direction::up},
            {"down", ScreenActions::Direction::down},
        };
        for (const auto& [name, direction] : directions) {
            if (argument == name) {
                if (!ScreenActions::swipe(direction))
                    answer("The swipe reached nothing.");
                else
                    due();
                return {};
            }
        }
        answer("swipe takes left, right, up or down.");
        return {};
    }
    if (command == "scroll") {
        // Zero is refused along with text that is no finite number, as it names no direction to
        // scroll in.
        auto points = number<double>(argument);
        if (!points || !std::isfinite(*points) || *points == 0) {
            answer("scroll takes a number of points (negative: up).");
            return {};
        }
        auto window = ScreenActions::window();
        // The drag is aimed at the middle of the window: for one of 320 by 480 points, at (160,
        // 240).
        const auto b = window ? window->bounds() : UIKit::CGRect{};
        if (!ScreenActions::scroll({b.size.width / 2, b.size.height / 2}, {0, *points}))
            answer("Nothing in the middle of the screen scrolls that way.");
        else
            due();
        return {};
    }
    if (command == "shot") {
        shot(argument);
        return {};
    }
    if (command == "wait") {
        auto seconds = number<double>(argument);
        if (!seconds || !std::isfinite(*seconds) || *seconds < 0 || *seconds > 3600) {
            answer("wait takes a number of seconds, up to an hour.");
            return {};
        }
        // Two things are needed: due() puts off the printing until the time is over, and the
        // returned wait makes the caller keep back the next command for as long. `wait 0` just
        // asks for the screen once it has settled.
        due(*seconds);
        return {.wait = *seconds};
    }
    if (command == "show" && argument.empty()) {
        showScreen();
        return {};
    }
    answer("Unknown command \"" + line + "\". " + helpText);
    return {};
}

// Ends when update() writes a screen or when nothing is due any more; the second test also covers
// a due screen found unchanged, for which update() returns false. Work already queued runs first,
// so the first look sees its effect.
void TerminalSession::settle() {
    auto& loop = Foundation::RunLoop::main();
    loop.runUntilIdle();
    while (!update() && dueFrom_)
        loop.advance(0.05);
}

void TerminalSession::runScript(std::istream& in) {
    auto& loop = Foundation::RunLoop::main();
    // Lets the work queued before the script run, and a screen already due be printed, before the
    // first command acts.
    settle();
    std::string line;
    while (std::getline(in, line)) {
        const auto outcome = execute(line);
        // Leaves at once, without settling, so the lines after `quit` are not read.
        if (outcome.quit)
            return;
        // The command's immediate work runs before the clock moves on for a wait; settle() then
        // prints the screen due, so each command's output comes before the next line is read.
        loop.runUntilIdle();
        if (outcome.wait > 0)
            loop.advance(outcome.wait);
        settle();
    }
}

}  // namespace lvt
