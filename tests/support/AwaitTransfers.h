#pragma once
// For tests whose program links the network stand-in: waits until the app's transfers have ended.

#include "foundation/RunLoop.h"
#include "network/TransferEngine.h"
#include "support/TestSupport.h"

namespace lvt::testing {

// Runs the app until every transfer it started has ended and what their ends posted has run (a reply
// may start further transfers, which are waited for too). Before a test clears a local server's request
// log, so that no request still on its way is logged after.
inline void awaitTransfers() {
    Foundation::RunLoop::main().runUntilIdle();
    waitFor([] { return Foundation::TransferEngine::openCount() == 0; }, "the transfers under way");
    Foundation::RunLoop::main().runUntilIdle();
}

}  // namespace lvt::testing
