/*
 * Answers questions about the device and shows short messages. The network check reads
 * reachability flags first and asks the radio only for a cellular connection, whose technology is
 * looked up in a fixed table. The two music-library queries scan the device's songs in order and
 * compare asset URLs as text. No state is kept between calls apart from that table.
 */
#include "shell/Libs.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <map>

#include "coretelephony/CTTelephonyNetworkInfo.h"
#include "foundation/FileManager.h"
#include "hud/ToastManager.h"
#include "mediaplayer/MPNowPlayingInfoCenter.h"
#include "shell/UIFontExtension.h"
#include "systemconfiguration/SCNetworkReachability.h"
#include "uikit/UIImage.h"
#include "uikit/UIViewController.h"

namespace lvt {

namespace {

// The lookup needs an exact match, and a technology missing from the table gives none rather than
// a guess. The table is static, so it is built once, on the first call.
std::optional<std::string> radioGeneration(const std::string& technology) {
    using namespace CoreTelephony;
    static const std::map<std::string, std::string> generations{
        {CTRadioAccessTechnologyGPRS, "2G"},
        {CTRadioAccessTechnologyEdge, "2G"},
        {CTRadioAccessTechnologyCDMA1x, "2G"},
        {CTRadioAccessTechnologyWCDMA, "3G"},
        {CTRadioAccessTechnologyHSDPA, "3G"},
        {CTRadioAccessTechnologyHSUPA, "3G"},
        {CTRadioAccessTechnologyCDMAEVDORev0, "3G"},
        {CTRadioAccessTechnologyCDMAEVDORevA, "3G"},
        {CTRadioAccessTechnologyCDMAEVDORevB, "3G"},
        {CTRadioAccessTechnologyeHRPD, "3G"},
        {CTRadioAccessTechnologyLTE, "4G"},
        {"offline", "offline"},
        {"wifi", "wifi"},
    };
    const auto found = generations.find(technology);
    if (found == generations.end())
        return std::nullopt;
    return found->second;
}

// A song without an asset URL reads as empty text, so callers can compare without a null check of
// their own.
std::string assetUrlText(const MediaPlayer::MPMediaItem& item) {
    return item.assetURL ? item.assetURL->absoluteString() : std::string();
}

}  // namespace

std::optional<std::string> Libs::networkType() {
    using namespace SystemConfiguration;
    // The zero address names no particular host, so the flags describe the general ability to
    // reach a network. The family must be set for the address to be read as IPv4.
    sockaddr_in zeroAddress{};
    zeroAddress.sin_family = AF_INET;
    const SCNetworkReachabilityRef reachability =
        SCNetworkReachabilityCreateWithAddress(nullptr, reinterpret_cast<const sockaddr*>(&zeroAddress));
    SCNetworkReachabilityFlags flags = 0;
    if (!reachability || !SCNetworkReachabilityGetFlags(reachability, &flags))
        return "offline";
    const bool reachable = (flags & kSCNetworkReachabilityFlagsReachable) != 0;
    // A network that is reachable only after a connection is set up still counts as offline. For
    // example, Reachable with ConnectionRequired gives "offline", Reachable alone "wifi", and
    // Reachable with IsWWAN goes on to the radio.
    const bool needsConnection = (flags & kSCNetworkReachabilityFlagsConnectionRequired) != 0;
    if (!reachable || needsConnection)
        return "offline";
    if ((flags & kSCNetworkReachabilityFlagsIsWWAN) == 0)
        return "wifi";
    const CoreTelephony::CTTelephonyNetworkInfo info;
    const std::optional<std::string> technology = info.currentRadioAccessTechnology();
    // On a cellular connection whose radio reports no technology, "3G" is the fallback; a
    // technology that is reported but unknown gives none instead.
    if (!technology)
        return "3G";
    return radioGeneration(*technology);
}

bool Libs::isDeviceLibrarySong(const std::string& assetUrl) {
    for (const auto& item : deviceSongs())
        if (item && assetUrlText(*item) == assetUrl)
            return true;
    return false;
}

SongMetadata Libs::deviceSongMetadata(const std::string& assetUrl) {
    SongMetadata metadata;
    for (const auto& item : deviceSongs()) {
        if (!item || assetUrlText(*item) != assetUrl)
            continue;
        // The four text keys are set for every match, so an empty result means that no song
        // matched. The artwork key is present only when an image could be made, here at the
        // artwork's own size.
        metadata[MediaPlayer::MPMediaItemPropertyTitle] = item->title.value_or("");
        metadata[MediaPlayer::MPMediaItemPropertyGenre] = item->genre.value_or("");
        metadata[MediaPlayer::MPMediaItemPropertyAlbumTitle] = item->albumTitle.value_or("");
        metadata[MediaPlayer::MPMediaItemPropertyArtist] = item->artist.value_or("");
        if (item->artwork) {
            if (std::shared_ptr<UIKit::UIImage> image = item->artwork->image(item->artwork->bounds().size))
                metadata[MediaPlayer::MPMediaItemPropertyArtwork] = image;
        }
        break;
    }
    return metadata;
}

bool Libs::fileExists(const std::string& name) {
    // The name comes from stored records: it may only name something inside the Documents folder.
    const Foundation::FileManager& files = Foundation::FileManager::defaultManager();
    const std::optional<Foundation::FileManager::Path> path = files.resolveInDocuments(name);
    // The path is tested first, so a name that did not resolve is false without a file lookup.
    return path && files.fileExists(*path);
}

void Libs::showMessage(const std::shared_ptr<UIKit::UIViewController>& controller, const std::string& text) {
    if (!controller)
        return;
    const std::shared_ptr<UIKit::UIView> view = controller->view();
    // Earlier toasts go first, so that messages do not pile up on the view.
    HUD::hideAllToasts(view, false, true);
    HUD::ToastStyle style;
    style.messageFont = UIFontExtension::mySystemFontOfSize(14);
    style.messageAlignment = UIKit::NSTextAlignment::center;
    HUD::makeToast(view, text, 3, HUD::ToastPosition::center, std::string(messageTitle), style);
}

}  // namespace lvt
