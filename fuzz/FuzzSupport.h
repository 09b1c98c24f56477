#pragma once
// What the fuzz targets share: a fresh data folder for the process, and process state reset between
// inputs.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace lvt::fuzz {

// The input as text.
inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A temporary data folder for this process (made on first use, removed at exit), set as the file
// manager's data folder; the run loop runs on a virtual clock.
const std::filesystem::path& dataFolder();

// Every registered process-wide state reset and the data folder emptied, as before a test.
void freshState();

// Aborts with `what` on standard error: a broken promise of the code under test.
[[noreturn]] void broken(std::string_view what);

}  // namespace lvt::fuzz
