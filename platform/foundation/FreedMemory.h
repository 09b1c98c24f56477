#pragma once
// Memory freed in bulk, handed back to the system. The allocator keeps the pages it frees for later
// allocations of the process: after a list of thousands of rows closes, the process would stay as large
// as it was with the list open. What lets go of much at once asks for those pages to go back once the
// main loop's current turn has ended, so that all it frees in that turn goes with them; a thread of its
// own hands them back, not the main thread.

#include <cstddef>

namespace Foundation {

class FreedMemory {
  public:
    // Hands the free pages back on the hand-back thread once the main loop's current turn has ended; asks
    // of one turn make one.
    static void returnSoon();
    // Hands them back now, on this thread (glibc's allocator; elsewhere nothing to do).
    static void returnNow();
    // How many times the pages were handed back since the process began (either way).
    static std::size_t returnCount();
    // Blocks of `bytes` or more (a picture's pixels) are mapped each by itself from then on, and go back
    // to the system as soon as they are freed. glibc's allocator otherwise raises that size after the
    // first such block is freed and keeps the later ones in its heap, where the pictures made again and
    // again (the player's blurred cover at each song) leave holes the process holds for good.
    static void mapLargeBlocks(std::size_t bytes = std::size_t{1} << 20);
};

}  // namespace Foundation
