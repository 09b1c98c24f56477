#pragma once
// The benchmark programs find the app's resources as the app does (beside the program, or where
// $LVT_RESOURCES_DIR says). Text measured in another font is other work: a missing font stops the program.

#include <string>

namespace lvt::bench {

// Empty when the shipped fonts are found; else what is missing.
std::string missingShippedFonts();

}  // namespace lvt::bench
