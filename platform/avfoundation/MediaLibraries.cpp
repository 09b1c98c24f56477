/*
 * Resolves the FFmpeg functions at run time into a table of pointers. load() opens libraries by
 * name and fills in the table, giving a result only when it is complete, so a holder need not test
 * single pointers. shared() does this once for the default names and keeps the outcome, good or
 * bad, for the rest of the process.
 */
#include "avfoundation/MediaLibraries.h"

#include <dlfcn.h>

#include "foundation/Log.h"

namespace AVFoundation {

namespace {

// For example, "avutil" with major version 58 gives "libavutil.so.58".
std::string soname(const char* library, int major) {
    return "lib" + std::string(library) + ".so." + std::to_string(major);
}

struct Loaded {
    std::optional<MediaLibraries> libraries;
    std::string error;
};

}  // namespace

std::vector<std::string> MediaLibraries::defaultNames() {
    // Those the others need first.
    return {soname("avutil", LIBAVUTIL_VERSION_MAJOR), soname("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
            soname("swscale", LIBSWSCALE_VERSION_MAJOR), soname("avcodec", LIBAVCODEC_VERSION_MAJOR),
            soname("avformat", LIBAVFORMAT_VERSION_MAJOR)};
}

std::optional<MediaLibraries> MediaLibraries::load(const std::vector<std::string>& names,
                                                   std::string* error) {
    std::vector<void*> handles;
    for (const auto& name : names) {
        // Kept for the whole process: the functions found in it are used until it ends.
        void* handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            if (error) {
                // dlerror() clears its message when read, so it is called once and the result
                // kept.
                const char* reason = ::dlerror();
                *error = "The media library " + name + " cannot be loaded" +
                         (reason != nullptr ? ": " + std::string(reason) : std::string());
            }
            return std::nullopt;
        }
        handles.push_back(handle);
    }
    // RTLD_LOCAL keeps the symbols out of the global scope, so each handle is asked in turn and
    // the first match wins.
    const auto find = [&handles](const char* function) -> void* {
        for (void* handle : handles)
            if (void* found = ::dlsym(handle, function))
                return found;
        return nullptr;
    };
    MediaLibraries libraries;
    std::string missing;
// Expands to one lookup per listed function, with the member's name also serving as the symbol's
// name. Only the first missing name is kept for the message.
#define LVT_MEDIA_FUNCTION_FIND(name)                                         \
    libraries.name = reinterpret_cast<decltype(libraries.name)>(find(#name)); \
    if (libraries.name == nullptr && missing.empty())                         \
        missing = #name;
    LVT_MEDIA_FUNCTIONS(LVT_MEDIA_FUNCTION_FIND)
#undef LVT_MEDIA_FUNCTION_FIND
    if (!missing.empty()) {
        if (error)
            *error = "The media libraries lack the function " + missing;
        return std::nullopt;
    }
    return libraries;
}

const MediaLibraries* MediaLibraries::shared(std::string* error) {
    // Initialised once, even with several threads calling. A failure is kept too, so later calls
    // get the same reason without another attempt.
    static const Loaded loaded = [] {
        Loaded result;
        result.libraries = load(defaultNames(), &result.error);
        if (result.libraries) {
            // The libraries' own messages stay out of the program's output.
            result.libraries->av_log_set_level(AV_LOG_QUIET);
        } else {
            Foundation::Log::error("platform.avfoundation", result.error);
        }
        return result;
    }();
    if (!loaded.libraries && error)
        *error = loaded.error;
    // Points into the static above, so it stays valid and is not the caller's to free.
    return loaded.libraries ? &*loaded.libraries : nullptr;
}

}  // namespace AVFoundation
