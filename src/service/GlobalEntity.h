#pragma once
// The user's preferences in the user defaults, and the signed-in user of this run.
//
// Every setting is kept as text under its key and read afresh at each read: booleans as "true" and
// "false" (exactly), integers as decimal text (an optional sign and digits, nothing else, within 64
// bits). A missing key, blank text or text that does not read as the key's type gives the key's
// default. Every write is synchronized at once.
//
// The current user lives in memory only. Code that reads its fields for a request first lets it refresh
// its profile (UserEntity::refreshProfileIfNeeded); currentSid() and currentUserId() do both.

#include <cstdint>
#include <memory>
#include <string>

#include "service/model/LoginProviderType.h"
#include "service/model/UserEntity.h"

namespace lvt {

class GlobalEntity {
  public:
    GlobalEntity() = delete;

    static constexpr const char* keyMusicRandom = "MUSIC_RANDOM";
    static constexpr const char* keyMusicRepeat = "MUSIC_REPEAT";
    static constexpr const char* keyIsCheckSaveHistory = "IS_CHECK_SAVE_HISTOTY";
    static constexpr const char* keyIsCheckHeadphone = "IS_CHECK_HEADPHONE";
    static constexpr const char* keyIsCheckListen3G = "IS_CHECK_LISTEN_3G";
    static constexpr const char* keyIsCheckDownload3G = "IS_CHECK_DOWNLOAD_3G";
    static constexpr const char* keyMusicBitrateMp3 = "MUSIC_BITRATE_MP3";
    static constexpr const char* keyMusicBitrateMp3Download = "MUSIC_BITRATE_MP3_DOWNLOAD";
    static constexpr const char* keyMusicBitrateVideo = "MUSIC_BITRATE_VIDEO";
    static constexpr const char* keyMusicBitrateVideoDownload = "MUSIC_BITRATE_VIDEO_DOWNLOAD";
    static constexpr const char* keyCurrentLyricsMode = "CURRENT_LYRICS_MODE";
    static constexpr const char* keySubActive = "SUB_ACTIVE";
    static constexpr const char* keyLoginProvider = "LOGIN_PROVIDER";
    static constexpr const char* keyAppId = "APP_ID";

    // Shuffle is on (false).
    static bool musicRandom();
    static void setMusicRandom(bool value);
    // Repeat mode 0, 1 or 2 (0).
    static int64_t musicRepeat();
    static void setMusicRepeat(int64_t value);
    // Played songs and videos go into the local history (true).
    static bool isCheckSaveHistory();
    static void setIsCheckSaveHistory(bool value);
    // Playback pauses when the headphones are unplugged (true).
    static bool isCheckHeadphone();
    static void setIsCheckHeadphone(bool value);
    // The preferred quality streams over mobile data too (false).
    static bool isCheckListen3G();
    static void setIsCheckListen3G(bool value);
    // Downloads over mobile data start without asking (false).
    static bool isCheckDownload3G();
    static void setIsCheckDownload3G(bool value);
    // Indexes into the audio quality list (0) and the video quality list (1), read as stored.
    static int64_t musicBitrateMp3();
    static void setMusicBitrateMp3(int64_t value);
    static int64_t musicBitrateMp3Download();
    static void setMusicBitrateMp3Download(int64_t value);
    static int64_t musicBitrateVideo();
    static void setMusicBitrateVideo(int64_t value);
    static int64_t musicBitrateVideoDownload();
    static void setMusicBitrateVideoDownload(int64_t value);
    // The preferred lyric mode (3). Writing keeps a mode below 3 and stores 0 otherwise.
    static int64_t currentLyricsMode();
    static void setCurrentLyricsMode(int64_t mode);
    // The sub-titled lyric of a local file is preferred (true).
    static bool subActive();
    static void setSubActive(bool value);
    // How the user last signed in (none); a stored number outside 0 to 4 reads none.
    static LoginProviderType loginProvider();
    static void setLoginProvider(LoginProviderType provider);
    // The app's store identifier (empty), stored as given.
    static std::string appId();
    static void setAppId(const std::string& appId);

    // The signed-in user, or none.
    static std::shared_ptr<UserEntity> currentUser();
    // None clears the current user. A user with the same id (exact text) as the current one keeps the
    // current object, drops the new one and refreshes the kept one's profile; any other user replaces it.
    static void setCurrentUser(std::shared_ptr<UserEntity> user);

    // The current user's session id and id after its profile refresh; empty without a user.
    static std::string currentSid();
    static std::string currentUserId();

  private:
    static bool readBool(const char* key, bool fallback);
    static void writeBool(const char* key, bool value);
    static int64_t readInteger(const char* key, int64_t fallback);
    static void writeInteger(const char* key, int64_t value);
    static void write(const char* key, const std::string& text);
};

}  // namespace lvt
