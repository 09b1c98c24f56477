#pragma once
// For a target that draws text, included by one file of it: the app's own fonts, as the app finds them,
// and fontconfig's caches, which live as long as the process, not taken for leaks.

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::setenv("LVT_RESOURCES_DIR", LVT_FUZZ_RESOURCES_DIR, 0);
    return 0;
}

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
