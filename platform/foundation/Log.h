#pragma once
// The one log sink of the process. Every console text of the system goes through it, from any thread,
// with a level and the category of the subsystem that wrote it. Destinations receive each record in the
// order written: the app adds a log file and, where the user asked for it, the terminal; tests read the
// records through a capture. With no destination a record goes nowhere.
//
// The sink masks nothing: what must never be printed (session ids, tokens, passwords, QR codes, full
// request URLs) is kept out by the callers.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Foundation {

enum class LogLevel { debug = 0, info = 1, warning = 2, error = 3 };

std::string_view logLevelName(LogLevel level);

struct LogRecord {
    LogLevel level = LogLevel::debug;
    std::string category;  // "service", "engine", "database", "ui", "shell", … or "platform.<framework>"
    std::string message;
};

class Log {
  public:
    using Destination = std::function<void(const LogRecord&)>;

    // Removes its destination when destroyed.
    class Registration {
      public:
        Registration() = default;
        explicit Registration(std::uint64_t id) : id_(id) {}
        ~Registration();
        Registration(Registration&& other) noexcept : id_(other.id_) { other.id_ = 0; }
        Registration& operator=(Registration&& other) noexcept;
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

      private:
        std::uint64_t id_ = 0;
    };

    static void write(LogLevel level, std::string_view category, std::string_view message);
    static void debug(std::string_view category, std::string_view message) {
        write(LogLevel::debug, category, message);
    }
    static void info(std::string_view category, std::string_view message) {
        write(LogLevel::info, category, message);
    }
    static void warning(std::string_view category, std::string_view message) {
        write(LogLevel::warning, category, message);
    }
    static void error(std::string_view category, std::string_view message) {
        write(LogLevel::error, category, message);
    }

    // Adds a destination that receives every record at `minimum` or above. Destinations are called under
    // the sink's lock, one record at a time; they must not write to the log themselves.
    [[nodiscard]] static Registration addDestination(Destination destination,
                                                     LogLevel minimum = LogLevel::debug);

    // A destination appending "<level> [<category>] <message>" lines to a file (created with its folder,
    // owner-only permissions). Empty when the file cannot be opened. Once a line would take the file past
    // `limit` bytes it is renamed to "<file>.1" (the one kept before replaced) and a new file begun, so the
    // log never holds much more than twice the limit. Each line is written whole: after a line that could
    // not be written (a full disk), what it left is cut off and the file opened again for the next one.
    static constexpr std::uintmax_t defaultFileLimit = 1024 * 1024;
    [[nodiscard]] static Registration addFile(const std::filesystem::path& file,
                                              LogLevel minimum = LogLevel::debug,
                                              std::uintmax_t limit = defaultFileLimit);
    // A destination printing the bare message lines to standard error.
    [[nodiscard]] static Registration addTerminal(LogLevel minimum = LogLevel::debug);
};

// Records written while it lives (any thread, any category), for tests and diagnostics.
class LogCapture {
  public:
    explicit LogCapture(LogLevel minimum = LogLevel::debug);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogRecord> records() const;
    // The messages, one per line, each followed by "\n".
    std::string text() const;
    // The messages of one category.
    std::vector<std::string> messages(std::string_view category) const;
    bool contains(std::string_view fragment) const;
    void clear();

  private:
    struct State;
    std::shared_ptr<State> state_;
    Log::Registration registration_;
};

}  // namespace Foundation
