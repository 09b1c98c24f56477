#include "downloadqueue/TaskList.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <utility>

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

// The text of a JSON string's body (between its quotes); none when it is not one.
std::optional<std::string> decodedString(const std::string& body) {
    const auto value = nlohmann::json::parse("\"" + body + "\"", nullptr, false);
    if (!value.is_string())
        return std::nullopt;
    return value.get<std::string>();
}

// What is left of a list that is not JSON of its shape: every object that names a key of a task, closed
// or cut off by the end of the text, counts as a task, and its description is read where it is whole.
// The text is read as JSON as far as it goes, strings with their escapes; other bytes are passed over.
DownloadQueue::LostTasks remainsOf(const std::string& text) {
    struct Frame {
        bool object = false;
        bool expectingKey = false;
        bool namesTaskKey = false;
        std::string key;
        std::optional<std::string> description;
    };
    DownloadQueue::LostTasks lost;
    std::vector<Frame> open;
    const auto close = [&lost](const Frame& frame) {
        if (!frame.object || !frame.namesTaskKey)
            return;
        ++*lost.count;
        if (frame.description && !frame.description->empty())
            lost.descriptions.push_back(*frame.description);
    };
    lost.count = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"') {
            std::size_t end = at + 1;
            while (end < text.size() && text[end] != '"')
                end += text[end] == '\\' ? 2 : 1;
            if (end >= text.size())
                break;  // cut inside a string
            const std::string body = text.substr(at + 1, end - at - 1);
            at = end;
            if (open.empty() || !open.back().object)
                continue;
            Frame& frame = open.back();
            if (frame.expectingKey) {
                frame.key = decodedString(body).value_or("");
                frame.namesTaskKey = frame.namesTaskKey || isTaskKey(frame.key);
                frame.expectingKey = false;
            } else if (frame.key == kDescription) {
                frame.description = decodedString(body);
            }
        } else if (c == '{' || c == '[') {
            open.push_back(Frame{c == '{', c == '{', false, {}, std::nullopt});
        } else if ((c == '}' || c == ']') && !open.empty()) {
            close(open.back());
            open.pop_back();
        } else if (c == ',' && !open.empty() && open.back().object) {
            open.back().expectingKey = true;
            open.back().key.clear();
        }
    }
    // What the end of the text cut off, innermost first.
    for (auto frame = open.rbegin(); frame != open.rend(); ++frame)
        close(*frame);
    if (*lost.count == 0)
        lost.count.reset();
    return lost;
}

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
    const auto list = nlohmann::json::parse(text, nullptr, false);
    if (!list.is_array()) {
        // A list is written only while it holds a task: an unreadable one held at least one.
        contents.lost = remainsOf(text);
        return contents;
    }
    contents.lost.count = 0;
    for (const auto& entry : list) {
        const std::string* file = entry.is_object() ? stringAt(entry, kFile) : nullptr;
        const std::string* url = entry.is_object() ? stringAt(entry, kUrl) : nullptr;
        const std::string* folder = entry.is_object() ? stringAt(entry, kFolder) : nullptr;
        const std::string* description = entry.is_object() ? stringAt(entry, kDescription) : nullptr;
        const bool describedRight = description || !entry.is_object() || !entry.contains(kDescription);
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
    if (!files.writeAtomically(file, list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)))
        Foundation::Log::error(kListLogCategory, "The list of unfinished tasks could not be written");
}

}  // namespace DownloadQueue
