#pragma once
// Xvfb on a display number it chooses itself, for a program that needs a real window (the window's tests,
// the tap-to-frame benchmark); ended by its process id. `display()` is empty when Xvfb could not start.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace lvt::testing {

class VirtualDisplay {
  public:
    // A screen of `screen` ("<width>x<height>x<depth>"), with `options` added to Xvfb's command line.
    explicit VirtualDisplay(const std::string& screen = "1280x1600x24",
                            const std::vector<std::string>& options = {}) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        const int writeEnd = ::fcntl(fds[1], F_DUPFD, 3);  // a copy without close-on-exec, for Xvfb
        ::close(fds[1]);
        const std::string fd = std::to_string(writeEnd);
        std::vector<std::string> args = {"Xvfb", "-displayfd", fd,          "-screen",
                                         "0",    screen,       "-nolisten", "tcp"};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (::posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        ::close(writeEnd);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (pid_ > 0 && ::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (!number.empty())
            display_ = ":" + number;
    }
    ~VirtualDisplay() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace lvt::testing
