#include "foundation/FreedMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "foundation/ProcessReset.h"
#include "foundation/RunLoop.h"

namespace Foundation {

namespace {

// Whether a hand-back waits for the end of the turn (a reset drops it with the main loop's work).
bool& asked() {
    static bool value = [] {
        ProcessReset::add("Foundation.FreedMemory", [] { asked() = false; });
        return false;
    }();
    return value;
}

std::size_t& count() {
    static std::size_t value = 0;
    return value;
}

}  // namespace

void FreedMemory::returnSoon() {
    if (asked())
        return;
    asked() = true;
    RunLoop::main().async([] {
        asked() = false;
        returnNow();
    });
}

void FreedMemory::returnNow() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    ++count();
}

std::size_t FreedMemory::returnCount() {
    return count();
}

}  // namespace Foundation
