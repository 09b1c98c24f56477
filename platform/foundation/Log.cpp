/*
 * Passes each log record to a process-wide table of destinations, under one mutex that also guards
 * adding and removing them. A registration token holds an entry's id and erases that entry when it
 * dies. The file, the terminal and the capture are all destinations added through
 * `addDestination`; the file's one builds a line and hands it to a `RotatingFile`, which has no
 * lock of its own and relies on the sink's. The capture keeps its records behind a second mutex,
 * because they are read outside the sink's lock.
 */
#include "foundation/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <iostream>
#include <map>
#include <mutex>

namespace Foundation {

namespace {

struct Entry {
    Log::Destination destination;
    LogLevel minimum;
};

struct Sink {
    std::mutex mutex;
    // Starts at 1, since id 0 marks a registration that holds nothing.
    std::uint64_t nextId = 1;
    std::map<std::uint64_t, Entry> destinations;
};

Sink& sink() {
    static Sink* instance = new Sink();  // outlives every static that may log while being destroyed
    return *instance;
}

// Takes the sink's lock, so it waits for a record being delivered, and once it returns the
// destination gets no more. The mutex is not recursive: a destination must not drop a registration
// while it handles a record.
void removeDestination(std::uint64_t id) {
    if (id == 0)
        return;
    auto& s = sink();
    std::lock_guard lock(s.mutex);
    s.destinations.erase(id);
}

}  // namespace

std::string_view logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::debug:
            return "debug";
        case LogLevel::info:
            return "info";
        case LogLevel::warning:
            return "warning";
        case LogLevel::error:
            return "error";
    }
    return "debug";
}

Log::Registration::~Registration() {
    removeDestination(id_);
}

Log::Registration& Log::Registration::operator=(Registration&& other) noexcept {
    if (this != &other) {
        // The destination held so far ends before the new id is taken over; zeroing the other's id
        // keeps its destructor from erasing the entry moved here.
        removeDestination(id_);
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

void Log::write(LogLevel level, std::string_view category, std::string_view message) {
    auto& s = sink();
    std::lock_guard lock(s.mutex);
    if (s.destinations.empty())
        return;
    const LogRecord record{level, std::string(category), std::string(message)};
    // Ids only rise and the map is ordered by id, so destinations are called in the order they
    // were added.
    for (auto& [id, entry] : s.destinations)
        if (level >= entry.minimum)
            entry.destination(record);
}

Log::Registration Log::addDestination(Destination destination, LogLevel minimum) {
    auto& s = sink();
    std::lock_guard lock(s.mutex);
    const auto id = s.nextId++;
    s.destinations.emplace(id, Entry{std::move(destination), minimum});
    return Registration(id);
}

namespace {

// A log file that keeps its size: once a line would take it past `limit`, the file is renamed to
// "<name>.1" (replacing the one kept before) and a new one begun. Lines are written whole: a line a write
// could not finish (a full disk) is cut off again, and the file opened anew by name for the next line.
class RotatingFile {
  public:
    RotatingFile(std::filesystem::path file, std::uintmax_t limit) : file_(std::move(file)), limit_(limit) {}
    ~RotatingFile() { close(); }
    RotatingFile(const RotatingFile&) = delete;
    RotatingFile& operator=(const RotatingFile&) = delete;

    bool open() {
        fd_ = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd_ < 0)
            return false;
        ::fchmod(fd_, S_IRUSR | S_IWUSR);
        struct stat info = {};
        size_ =
            ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) ? static_cast<std::uintmax_t>(info.st_size) : 0;
        return true;
    }

    void write(const std::string& line) {
        if (fd_ < 0 && !open())
            return;
        // With a limit of 100, a file of 90 bytes and a line of 20 make 110, so the file is
        // rotated first; 80 and 20 make exactly 100 and fit. An empty file takes a line of any
        // length.
        if (size_ > 0 && size_ + line.size() > limit_)
            rotate();
        std::size_t written = 0;
        while (written < line.size()) {
            const auto n = ::write(fd_, line.data() + written, line.size() - written);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // `size_` still holds the length before this line: with 500 there and 30 of 80
                // bytes written, the cut goes back to 500.
                if (written > 0) [[maybe_unused]]
                    const auto cut = ::ftruncate(fd_, static_cast<off_t>(size_));
                close();
                return;
            }
            written += static_cast<std::size_t>(n);
        }
        size_ += line.size();
    }

  private:
    // When the rename fails, `open` finds the old file again with its full size, so lines are
    // still appended and the next one tries the rotation again.
    void rotate() {
        close();
        auto kept = file_;
        kept += ".1";
        std::error_code ignored;
        std::filesystem::rename(file_, kept, ignored);
        open();
    }

    void close() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

    std::filesystem::path file_;
    std::uintmax_t limit_;
    int fd_ = -1;
    std::uintmax_t size_ = 0;
};

}  // namespace

Log::Registration Log::addFile(const std::filesystem::path& file, LogLevel minimum, std::uintmax_t limit) {
    std::error_code ignored;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ignored);
    // Shared, because `std::function` needs a copyable callable and a `RotatingFile` cannot be
    // copied; the descriptor closes when the last copy of the lambda goes.
    auto destination = std::make_shared<RotatingFile>(file, limit);
    if (!destination->open())
        return Registration();
    return addDestination(
        [destination](const LogRecord& record) {
            std::string line;
            line.reserve(record.category.size() + record.message.size() + 16);
            line += logLevelName(record.level);
            line += " [";
            line += record.category;
            line += "] ";
            line += record.message;
            line += '\n';
            destination->write(line);
        },
        minimum);
}

Log::Registration Log::addTerminal(LogLevel minimum) {
    return addDestination([](const LogRecord& record) { std::cerr << record.message << std::endl; }, minimum);
}

struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<LogRecord> records;
};

LogCapture::LogCapture(LogLevel minimum) : state_(std::make_shared<State>()) {
    registration_ = Log::addDestination(
        [state = state_](const LogRecord& record) {
            std::lock_guard lock(state->mutex);
            state->records.push_back(record);
        },
        minimum);
}

LogCapture::~LogCapture() = default;

// Returns a copy made under the lock, so the readers below can walk it while other threads go on
// logging.
std::vector<LogRecord> LogCapture::records() const {
    std::lock_guard lock(state_->mutex);
    return state_->records;
}

std::string LogCapture::text() const {
    std::string out;
    for (const auto& record : records()) {
        out += record.message;
        out += '\n';
    }
    return out;
}

std::vector<std::string> LogCapture::messages(std::string_view category) const {
    std::vector<std::string> out;
    for (const auto& record : records())
        if (record.category == category)
            out.push_back(record.message);
    return out;
}

bool LogCapture::contains(std::string_view fragment) const {
    for (const auto& record : records())
        if (record.message.find(fragment) != std::string::npos)
            return true;
    return false;
}

void LogCapture::clear() {
    std::lock_guard lock(state_->mutex);
    state_->records.clear();
}

}  // namespace Foundation
