#pragma once
// The file in which a session keeps the tasks it has not finished from one run of the app to the next, as
// the system keeps those of a background session: `Library/DownloadSessions/<identifier>.json` in the data
// folder, a JSON array of {"file", "url", "folder", "description"}. It is written through a rename, so a
// cut write leaves the list before it.
//
// A list that cannot be read whole (cut by a power loss, overwritten with other bytes, JSON of another
// shape) still tells what it can of the tasks it held: how many, where that can be told, and their
// descriptions where they can be read. Such tasks are never started again: where they came from and
// where they were to go cannot be trusted.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "downloadqueue/DownloadQueue.h"

namespace DownloadQueue {

class TaskList {
  public:
    struct Contents {
        // The tasks read whole.
        std::vector<DownloadQueue::Seed> tasks;
        DownloadQueue::LostTasks lost;
    };

    static std::filesystem::path fileFor(const std::string& identifier);
    // None lost from a list that is not there.
    static Contents read(const std::filesystem::path& file);
    // What the text of a list holds.
    static Contents parse(const std::string& text);
    // Writes the list, or removes it when empty.
    static void write(const std::filesystem::path& file, const std::vector<DownloadQueue::Seed>& tasks);
};

}  // namespace DownloadQueue
