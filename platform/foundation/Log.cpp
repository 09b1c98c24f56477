#include "foundation/Log.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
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
    std::uint64_t nextId = 1;
    std::map<std::uint64_t, Entry> destinations;
};

Sink& sink() {
    static Sink* instance = new Sink();  // outlives every static that may log while being destroyed
    return *instance;
}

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

Log::Registration Log::addFile(const std::filesystem::path& file, LogLevel minimum) {
    std::error_code ignored;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ignored);
    auto stream = std::make_shared<std::ofstream>(file, std::ios::app);
    if (!stream->good())
        return Registration();
    ::chmod(file.c_str(), S_IRUSR | S_IWUSR);
    return addDestination(
        [stream, file](const LogRecord& record) {
            // A write that failed (a full disk) leaves the stream failed for good: opened again, so that
            // the lines after it are written once there is room.
            if (!stream->good()) {
                stream->close();
                stream->clear();
                stream->open(file, std::ios::app);
            }
            *stream << logLevelName(record.level) << " [" << record.category << "] " << record.message
                    << '\n';
            stream->flush();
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
