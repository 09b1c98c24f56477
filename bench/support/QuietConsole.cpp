/*
 * Diverts std::cout into a private string buffer until destruction puts the saved one back.
 */
#include "QuietConsole.h"

namespace lvt::bench {

QuietConsole::QuietConsole() : previous_(std::cout.rdbuf(console_.rdbuf())) {}

QuietConsole::~QuietConsole() {
    std::cout.rdbuf(previous_);
}

}  // namespace lvt::bench
