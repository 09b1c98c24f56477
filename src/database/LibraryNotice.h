#pragma once
// What the listener is still to be told of the local library: the library found damaged, where it was kept
// aside and what came back of it and what did not, and the downloaded files found at a start that are not
// listed (cut short, or not sound). It is kept in the user defaults from the moment it is known (the
// library taken back, a file left alone), so that a run ended before the notice showed leaves it to the
// next start; the shell takes it when it shows it, once.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "database/LibraryRestore.h"

namespace lvt {

class LibraryNotice {
  public:
    // The user defaults' key of the notice still to be told (JSON text).
    static constexpr const char* pendingKey = "LVTLibraryNoticePending";

    // Where the damaged library was kept aside; none when no library was taken back.
    std::optional<std::filesystem::path> damagedCopy;
    LibraryRestore::Recovered recovered;

    // The library was found damaged, kept aside at `damagedCopy` and taken back with `recovered`: what an
    // earlier notice still to be told held of it is replaced, its files not listed kept.
    static void keepRestored(const std::filesystem::path& damagedCopy,
                             const LibraryRestore::Recovered& recovered);
    // Downloaded songs listed again from their files (told with a library taken back) and files not
    // listed (told in any case), added to what is still to be told.
    static void keepTakenBack(std::size_t songs, const std::vector<std::string>& notListed);
    // What is still to be told, forgotten now: none when nothing is.
    static std::optional<LibraryNotice> take();
};

}  // namespace lvt
