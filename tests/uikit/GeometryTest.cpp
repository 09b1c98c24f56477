/*
 * Pins that a rectangle contains its left and top edges but not its right and bottom ones.
 */
#include <gtest/gtest.h>

#include "uikit/UIGeometry.h"

using namespace UIKit;

TEST(Geometry, RectContainmentIsHalfOpen) {
    CGRect r{10, 20, 100, 50};
    EXPECT_TRUE(r.contains({10, 20}));
    EXPECT_TRUE(r.contains({109.999, 69.999}));
    EXPECT_FALSE(r.contains({110, 30}));
    EXPECT_FALSE(r.contains({50, 70}));
    EXPECT_FALSE(r.contains({9.999, 30}));
}
