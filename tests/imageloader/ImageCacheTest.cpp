/*
 * Tests the two stores for images, one in memory and one on disk, both bounded by size. When a new
 * entry does not fit, each drops the one used longest ago, where reading an entry counts as using
 * it. An entry larger than the whole limit is not kept at all. The limits are so small that a
 * third entry already forces one out.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/FileManager.h"
#include "imageloader/DiskImageCache.h"
#include "imageloader/MemoryImageCache.h"
#include "uikit/UIImage.h"

using namespace ImageLoader;

namespace {
// side x side pixels: side*side*8 bytes of cost (the drawing copy counted)
std::shared_ptr<UIKit::UIImage> square(int side) {
    return UIKit::UIImage::filled({static_cast<double>(side), static_cast<double>(side)},
                                  UIKit::UIColor::white());
}
}  // namespace

TEST(MemoryImageCache, TheLeastRecentlyUsedGoWhenANewImageDoesNotFit) {
    MemoryImageCache cache(2 * 800);  // two 10x10 images
    cache.store("a", square(10));
    cache.store("b", square(10));
    ASSERT_TRUE(cache.image("a"));  // a is now the most recent
    cache.store("c", square(10));
    EXPECT_TRUE(cache.contains("a"));
    EXPECT_FALSE(cache.contains("b"));
    EXPECT_TRUE(cache.contains("c"));
    EXPECT_EQ(cache.totalCost(), 1600u);

    cache.store("huge", square(20));
    EXPECT_FALSE(cache.contains("huge")) << "larger than the whole limit";
    EXPECT_EQ(cache.count(), 2u);

    cache.store("a", square(5));  // replacing counts the new cost only
    // What remains is c with 800 and the new a with 5 * 5 * 8 = 200.
    EXPECT_EQ(cache.totalCost(), 800u + 200u);
    // Lowering the limit evicts at once: c with its 800 has to go, and a with 200 still fits.
    cache.setCostLimit(300);
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_TRUE(cache.contains("a"));
}

TEST(DiskImageCache, FilesAreNamedByTheHashOfTheURLAndTrimmedByLastUse) {
    auto folder = Foundation::FileManager::defaultManager().cachesDirectory() / "Images";
    // With 25 bytes, two files of 10 fit, and a third would make 30.
    DiskImageCache cache(folder, 25);
    // The name is the SHA-256 of the key in hex, so a URL's slashes do not get into the file name.
    EXPECT_EQ(DiskImageCache::fileNameFor("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(cache.pathFor("https://x.test/a.png").parent_path(), folder);

    cache.store("one", std::string(10, '1'));
    cache.store("two", std::string(10, '2'));
    EXPECT_EQ(cache.data("one"), std::string(10, '1'));  // a use: "two" is now the oldest
    cache.store("three", std::string(10, '3'));
    EXPECT_TRUE(cache.contains("one"));
    EXPECT_FALSE(cache.contains("two"));
    EXPECT_TRUE(cache.contains("three"));
    EXPECT_EQ(cache.totalSize(), 20u);

    // One byte over the limit.
    cache.store("big", std::string(26, 'b'));
    EXPECT_FALSE(cache.contains("big"));
    EXPECT_EQ(cache.data("missing"), std::nullopt);
    cache.removeAll();
    EXPECT_EQ(cache.totalSize(), 0u);
}
