// The media libraries are found by the names of the versions the program was built against; a library
// that cannot be loaded makes every opening fail with the reason, not the program.

#include <gtest/gtest.h>

#include "avfoundation/MediaLibraries.h"
#include "avfoundation/MediaReader.h"

namespace AVFoundation {
namespace {

TEST(MediaLibrariesTest, TheBuiltAgainstVersionsLoadWithEveryFunction) {
    std::string error;
    const auto libraries = MediaLibraries::load(MediaLibraries::defaultNames(), &error);
    ASSERT_TRUE(libraries) << error;
#define LVT_EXPECT_FOUND(name) EXPECT_NE(libraries->name, nullptr) << #name;
    LVT_MEDIA_FUNCTIONS(LVT_EXPECT_FOUND)
#undef LVT_EXPECT_FOUND
    ASSERT_TRUE(MediaLibraries::shared());
    EXPECT_EQ(MediaLibraries::shared()->avformat_open_input, libraries->avformat_open_input)
        << "the same library, loaded once";
}

TEST(MediaLibrariesTest, AMissingLibraryIsNamedInTheError) {
    auto names = MediaLibraries::defaultNames();
    names.push_back("libavnothing.so.59");
    std::string error;
    EXPECT_FALSE(MediaLibraries::load(names, &error));
    EXPECT_NE(error.find("The media library libavnothing.so.59 cannot be loaded"), std::string::npos)
        << error;
}

}  // namespace
}  // namespace AVFoundation
