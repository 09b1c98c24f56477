#pragma once
// The screens the main pager's pages open, each pushed, animated, on the root navigation controller:
// the charts at a chart, the video clips category, and a topic's playlists.

#include <string>

namespace lvt {

struct HomeScreens {
    static void openCharts(const std::string& catIdActive);
    static void openVideoClips();
    static void openTopic(const std::string& keyUrl);
};

}  // namespace lvt
