// Lines typed at the terminal, one command each, against the sample screen (a field, a button, a list):
// every line is carried out or answered in one line, and a wait asked for is a number of seconds within
// an hour. `shot` lines are left out: they write where they are told.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "SampleAppDelegate.h"
#include "TerminalSession.h"
#include "foundation/RunLoop.h"
#include "uikit/UIApplication.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lvt::fuzz::freshState();
    auto delegate = std::make_shared<lvt::SampleAppDelegate>();
    UIKit::UIApplication::shared().setDelegate(delegate);
    if (!UIKit::UIApplication::shared().simulateLaunch())
        lvt::fuzz::broken("the sample screen did not launch");
    Foundation::RunLoop::main().runUntilIdle();
    std::ostringstream out;
    lvt::TerminalSession session(out);
    std::istringstream lines{std::string(lvt::fuzz::text(data, size))};
    int count = 0;
    for (std::string line; std::getline(lines, line) && count < 64; ++count) {
        if (line.find("shot") != std::string::npos)
            continue;
        const auto outcome = session.execute(line);
        if (!std::isfinite(outcome.wait) || outcome.wait < 0 || outcome.wait > 3600)
            lvt::fuzz::broken("a wait that is not a number of seconds within an hour");
        Foundation::RunLoop::main().runUntilIdle();
        if (outcome.quit)
            break;
    }
    UIKit::UIApplication::shared().setDelegate(nullptr);
    return 0;
}
