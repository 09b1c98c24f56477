#pragma once
// The shell's general helpers: besides the blank test, the number texts and the tolerant readers of
// the data model (LibsBase) and the local audio tags (LibsMedia), the kind of network, the songs of the
// device's music library, files of the Documents folder and the standard toast.

#include <memory>
#include <optional>
#include <string>

#include "database/LibsMedia.h"
#include "service/LibsBase.h"

namespace UIKit {
class UIViewController;
}

namespace lvt {

struct Libs : LibsBase, LibsMedia {
    static constexpr const char* messageTitle = "Thông báo";

    // "offline", "wifi", "2G", "3G" or "4G", from the reachability of the zero address and the radio's
    // access technology; none for a radio technology it does not know.
    static std::optional<std::string> networkType();

    // Whether a song of the device's music library has exactly this asset URL.
    static bool isDeviceLibrarySong(const std::string& assetUrl);
    // The title, genre, album title and artist (empty text when missing) and the artwork of the first
    // device-library song with this asset URL; empty when there is none.
    static SongMetadata deviceSongMetadata(const std::string& assetUrl);

    // Whether the Documents folder holds a file of this name (false for a name leading outside it).
    static bool fileExists(const std::string& name);

    // Replaces the toasts on the controller's view with one titled "Thông báo" holding `text`, centred,
    // for 3 seconds.
    static void showMessage(const std::shared_ptr<UIKit::UIViewController>& controller,
                            const std::string& text);
};

}  // namespace lvt
