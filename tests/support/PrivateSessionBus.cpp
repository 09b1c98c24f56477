/*
 * Starts dbus-daemon through the shell with a configuration written for it, and keeps the address
 * and process id it prints. A start that fails leaves its reason in why_ and pid_ at 0, which
 * turns stop() into a no-op. The destructor ends the daemon before it removes the folder that
 * holds its socket.
 */
#include "support/PrivateSessionBus.h"

#include <signal.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "support/TestSupport.h"

namespace lvt::testing {

PrivateSessionBus::PrivateSessionBus() {
    char pattern[] = "/tmp/lvt-bus-XXXXXX";  // a short path: socket paths are limited
    if (!::mkdtemp(pattern)) {
        why_ = "no temporary folder";
        return;
    }
    folder_ = pattern;
    if (runCommand("command -v dbus-daemon").status != 0) {
        why_ = "dbus-daemon is not installed (scripts/setup installs it)";
        return;
    }
    std::ofstream(folder_ / "bus.conf")
        << "<busconfig><type>session</type><listen>unix:path=" << (folder_ / "bus").string()
        << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
           "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
           "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    // The daemon detaches itself, so the command returns while the bus lives on. It prints its
    // address first and its process id second, the order in which they are read below.
    auto started = runCommand("dbus-daemon --config-file=" + (folder_ / "bus.conf").string() +
                              " --fork --print-address=1 --print-pid=1");
    std::istringstream lines(started.text);
    std::getline(lines, address_);
    lines >> pid_;
    if (started.status != 0 || address_.empty() || pid_ <= 0) {
        why_ = "the private dbus-daemon did not start";
        pid_ = 0;
        return;
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
}

void PrivateSessionBus::stop() {
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGTERM);
    // Not our child (it forked away): wait until it is gone or only a zombie is left.
    const auto stat = "/proc/" + std::to_string(pid_) + "/stat";
    pollFor(
        [&stat] {
            std::ifstream in(stat);
            std::string line;
            if (!std::getline(in, line))
                return true;
            // The program's name may itself hold brackets, so the last one counts. In "4242
            // (dbus-daemon) S 1" it is at index 17 and the state letter at 19.
            const auto close = line.rfind(')');
            return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
        },
        "the private dbus-daemon to end", 10.0);
    // A second call, such as the destructor's, then cannot signal a process that has since been
    // given this number.
    pid_ = 0;
}

PrivateSessionBus::~PrivateSessionBus() {
    stop();
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!folder_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
}

}  // namespace lvt::testing
