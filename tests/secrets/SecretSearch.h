#pragma once
// Where a secret could leak: standard output and error at the level of their file descriptors, and every
// file under a folder.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace lvt::testing {

inline std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Standard output and error of the process, written to files in `folder` while this lives.
class CapturedDescriptors {
  public:
    explicit CapturedDescriptors(const std::filesystem::path& folder) : folder_(folder) {
        capture(1, "stdout.txt");
        capture(2, "stderr.txt");
    }
    ~CapturedDescriptors() { restore(); }
    // Back to the real descriptors, where what was captured is then written (a failure reported while
    // capturing shows).
    void restore() {
        if (saved_.empty())
            return;
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        for (auto& [fd, saved] : saved_) {
            ::dup2(saved, fd);
            ::close(saved);
        }
        saved_.clear();
        std::cerr << text() << std::flush;
    }
    std::string text() const { return fileText(folder_ / "stdout.txt") + fileText(folder_ / "stderr.txt"); }

  private:
    void capture(int fd, const char* name) {
        std::fflush(nullptr);
        const int file = ::open((folder_ / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        saved_.emplace_back(fd, ::dup(fd));
        ::dup2(file, fd);
        ::close(file);
    }
    std::filesystem::path folder_;
    std::vector<std::pair<int, int>> saved_;
};

// "<secret> in <file>" for each secret found in a file under `folder`; the number of files read in
// `files`.
inline std::vector<std::string> secretsInFiles(const std::filesystem::path& folder,
                                               const std::vector<std::string>& secrets,
                                               std::size_t* files = nullptr) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        if (files)
            ++*files;
        const auto bytes = fileText(entry.path());
        for (const auto& secret : secrets) {
            if (bytes.find(secret) != std::string::npos)
                found.push_back(secret + " in " + entry.path().string());
        }
    }
    return found;
}

}  // namespace lvt::testing
