#pragma once
// Receivers of the header's taps and of the reload request that count what reaches them.

#include <gtest/gtest.h>

#include <memory>

#include "ui/BackHeaderView.h"
#include "ui/CheckConnectView.h"
#include "uikit/UITouchInjection.h"

namespace lvt::testing {

struct HeaderTaps : BackHeaderProtocol {
    int back = 0, home = 0, search = 0;
    void onBackTapped() override { ++back; }
    void onHomeTapped() override { ++home; }
    void onSearchTapped() override { ++search; }
};

struct Reloads : OnReloadDataProtocol {
    int count = 0;
    void onReloadData() override { ++count; }
};

// Taps the back area, the home control and the search button of `header` without a delegate (nothing
// happens), then with one, which hears each tap once.
inline void expectHeaderTapsReachTheDelegate(BackHeaderView& header,
                                             const std::shared_ptr<UIKit::UIView>& back,
                                             const std::shared_ptr<UIKit::UIView>& home,
                                             const std::shared_ptr<UIKit::UIView>& search) {
    auto taps = std::make_shared<HeaderTaps>();
    const auto tapAll = [&] {
        UIKit::TouchInjector::tap(back);
        UIKit::TouchInjector::tap(home);
        UIKit::TouchInjector::tap(search);
    };
    tapAll();
    header.delegate = taps;
    tapAll();
    EXPECT_EQ(taps->back, 1);
    EXPECT_EQ(taps->home, 1);
    EXPECT_EQ(taps->search, 1);
}

}  // namespace lvt::testing
