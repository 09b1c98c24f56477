/*
 * Stores a session's unfinished tasks as a JSON file and reads them back, salvaging what it can
 * when the text is damaged. Reading tries a normal parse first. An array is sorted entry by entry
 * into whole tasks and lost ones, while any other outcome hands the same text to a SAX pass that
 * only counts and describes what was lost. Writing turns the tasks into an array of objects, or
 * removes the file when there are none, so a missing file and an empty list mean the same.
 */
#include "downloadqueue/TaskList.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/FileManager.h"
#include "foundation/Log.h"

namespace DownloadQueue {

namespace {

constexpr const char* kListLogCategory = "platform.downloadqueue";
constexpr const char* kFile = "file";
constexpr const char* kUrl = "url";
constexpr const char* kFolder = "folder";
constexpr const char* kDescription = "description";

bool isTaskKey(const std::string& key) {
    return key == kFile || key == kUrl || key == kFolder || key == kDescription;
}

// What is left of a list that is not JSON of its shape: every object that names a key of a task, closed
// or cut off where the text stops being JSON, counts as a task, and its description is read where it is
// whole. The text is read as JSON as far as it goes.
class Remains : public nlohmann::json_sax<nlohmann::json> {
  public:
    // Call this once, after the parse has stopped: it closes the frames still open and moves the
    // descriptions out. For [{"file":"a"},{"file":"b","descr the first object was counted at its
    // brace, the second is closed here and counted too, and the array adds nothing, giving 2.
    DownloadQueue::LostTasks lost() {
        // What the end of the readable text cut off, innermost first.
        while (!open_.empty())
            close();
        DownloadQueue::LostTasks lost;
        // A count of zero becomes "unknown" rather than "none", because this pass runs only on
        // text already found not to be a list.
        lost.count = count_ > 0 ? std::optional<std::size_t>(count_) : std::nullopt;
        lost.descriptions = std::move(descriptions_);
        return lost;
    }

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool string(string_t& value) override {
        // Only a string directly under the description key is taken. Inside a nested array or
        // object the innermost frame is another one, so its strings are not mistaken for the
        // task's description.
        if (!open_.empty() && open_.back().object && open_.back().key == kDescription)
            open_.back().description = value;
        return true;
    }
    bool start_object(std::size_t) override {
        open(true);
        return true;
    }
    bool key(string_t& name) override {
        // A key arrives only after start_object has pushed its frame, so the stack is not empty
        // here.
        Frame& frame = open_.back();
        frame.key = name;
        frame.namesTaskKey = frame.namesTaskKey || isTaskKey(name);
        return true;
    }
    bool end_object() override {
        close();
        return true;
    }
    bool start_array(std::size_t) override {
        open(false);
        return true;
    }
    bool end_array() override {
        close();
        return true;
    }
    // Returning false ends the parse and leaves the unclosed frames on the stack for lost() to
    // count.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

  private:
    // One object or array whose end has not been reached. The key is the latest one seen, so it
    // tells which member the next string belongs to.
    struct Frame {
        bool object = false;
        bool namesTaskKey = false;
        std::string key;
        std::optional<std::string> description;
    };
    void open(bool object) {
        Frame frame;
        frame.object = object;
        open_.push_back(std::move(frame));
    }
    // Arrays, and objects that named no key of a task, are dropped without being counted. An empty
    // description still counts the task but adds no text.
    void close() {
        const Frame frame = std::move(open_.back());
        open_.pop_back();
        if (!frame.object || !frame.namesTaskKey)
            return;
        ++count_;
        if (frame.description && !frame.description->empty())
            descriptions_.push_back(*frame.description);
    }

    std::vector<Frame> open_;
    std::size_t count_ = 0;
    std::vector<std::string> descriptions_;
};

DownloadQueue::LostTasks remainsOf(const std::string& text) {
    Remains remains;
    nlohmann::json::sax_parse(text, &remains);
    return remains.lost();
}

// The pointer refers into the entry, so it is valid only while the parsed list lives. A missing
// key and a value of another type both give null.
const std::string* stringAt(const nlohmann::json& entry, const char* key) {
    const auto found = entry.find(key);
    return found != entry.end() && found->is_string() ? &found->get_ref<const std::string&>() : nullptr;
}

}  // namespace

std::filesystem::path TaskList::fileFor(const std::string& identifier) {
    std::string name;
    for (const char c : identifier)
        name += std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' ? c : '_';
    return Foundation::FileManager::defaultManager().dataFolder() / "Library" / "DownloadSessions" /
           (name + ".json");
}

TaskList::Contents TaskList::read(const std::filesystem::path& file) {
    const auto text = Foundation::FileManager::defaultManager().contentsOfFile(file);
    // A file that exists but is empty does not end here: its text fails to parse and goes through
    // the salvage pass.
    if (!text)
        return {};
    Contents contents = parse(*text);
    if (contents.lost.any()) {
        Foundation::Log::error(
            kListLogCategory,
            "The list of unfinished tasks cannot be read whole; tasks lost: " +
                (contents.lost.count ? std::to_string(*contents.lost.count) : "an unknown number"));
    }
    return contents;
}

TaskList::Contents TaskList::parse(const std::string& text) {
    Contents contents;
    // With exceptions off, a syntax error gives a discarded value, which is not an array and so
    // takes the salvage branch below, as valid JSON of another shape does.
    const auto list = nlohmann::json::parse(text, nullptr, false);
    if (!list.is_array()) {
        // A list is written only while it holds a task: an unreadable one held at least one.
        contents.lost = remainsOf(text);
        return contents;
    }
    // The array is readable, so the number lost is exact from here on and starts at zero instead
    // of unset.
    contents.lost.count = 0;
    for (const auto& entry : list) {
        const std::string* file = entry.is_object() ? stringAt(entry, kFile) : nullptr;
        const std::string* url = entry.is_object() ? stringAt(entry, kUrl) : nullptr;
        const std::string* folder = entry.is_object() ? stringAt(entry, kFolder) : nullptr;
        const std::string* description = entry.is_object() ? stringAt(entry, kDescription) : nullptr;
        // A missing description is fine, but one that is present and not a string makes the whole
        // entry count as lost.
        const bool describedRight = description || !entry.is_object() || !entry.contains(kDescription);
        // The file name must not be empty, while an empty url or folder is accepted. Given one
        // whole entry, the number 7 and an entry with an empty file name described as "x", the
        // result is one task, two lost and the single description "x".
        if (file && !file->empty() && url && folder && describedRight) {
            contents.tasks.push_back({*file, *url, *folder, description ? *description : ""});
            continue;
        }
        ++*contents.lost.count;
        if (description && !description->empty())
            contents.lost.descriptions.push_back(*description);
    }
    return contents;
}

void TaskList::write(const std::filesystem::path& file, const std::vector<DownloadQueue::Seed>& tasks) {
    const auto& files = Foundation::FileManager::defaultManager();
    if (tasks.empty()) {
        if (files.fileExists(file))
            files.removeItem(file);
        return;
    }
    auto list = nlohmann::json::array();
    for (const auto& task : tasks) {
        nlohmann::json entry{
            {kFile, task.fileName}, {kUrl, task.urlText}, {kFolder, task.destinationFolderPath}};
        // Only when there is one: a list without descriptions reads as it did.
        if (!task.taskDescription.empty())
            entry[kDescription] = task.taskDescription;
        list.push_back(std::move(entry));
    }
    files.createDirectory(file.parent_path(), true);
    // The replace handler swaps invalid UTF-8 for the replacement character. The default handler
    // would throw on a file name or description with such bytes, and the list would not be
    // written.
    if (!files.writeAtomically(file, list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)))
        Foundation::Log::error(kListLogCategory, "The list of unfinished tasks could not be written");
}

}  // namespace DownloadQueue
