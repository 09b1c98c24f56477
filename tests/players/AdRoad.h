#pragma once
// What the ad road of three songs started by a signed-out listener asks of the stub, and the clock
// runner the ad tests wait with.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "foundation/RunLoop.h"
#include "service-stub/ServiceStub.h"

namespace lvt::testing {

// The list once, then each song's document in rotation with the tags it names (a wrapper followed).
inline const std::vector<std::string> kThreeSongsAdTargets = {"/api/code_ads/ios_preroll",
                                                              "/ads/vast/preroll-1.xml",
                                                              "/ads/tag/inline.xml?slot=preroll&n=1",
                                                              "/ads/vast/preroll-2.xml",
                                                              "/ads/tag/wrapper.xml?slot=preroll&n=2",
                                                              "/ads/tag/inline.xml?slot=wrapped",
                                                              "/ads/vast/preroll-1.xml",
                                                              "/ads/tag/inline.xml?slot=preroll&n=1"};

// An ad document is fetched with a browser's fields and the link's own host.
inline void expectBrowserFields(const stub::LoggedRequest& r) {
    EXPECT_EQ(r.header("User-Agent"),
              "Mozilla/5.0 (Linux; Android 6.0; Nexus 5 Build/MRA58N) AppleWebKit/537.36 (KHTML, like Gecko) "
              "Chrome/88.0.4324.96 Mobile Safari/537.36");
    EXPECT_EQ(r.header("Referer"), "https://lyravontel.vn/");
    EXPECT_EQ(r.header("Origin"), "https://lyravontel.vn");
    EXPECT_EQ(r.header("Host"), "127.0.0.1") << "the link's host, as given";
}

// Runs the clock and the transfers until `done` holds (real seconds at most), the clock moving `step`
// seconds each hundredth of a real second at least.
inline bool runClockUntil(const std::function<bool()>& done, const std::string& what, double realTimeout = 10,
                          double step = 0.1) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realTimeout);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "timed out waiting for " << what;
            return false;
        }
        Foundation::RunLoop::main().runUntil([] { return false; }, 0.01);
        Foundation::RunLoop::main().advance(step);
    }
    return true;
}

}  // namespace lvt::testing
