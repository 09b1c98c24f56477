#pragma once
// The one record of a song, a music video, an album or an artist: the service's fields, its files with
// the per-quality file URLs chosen from them, its karaoke text, and the local state that screens, the
// player and the local library attach to it.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/Mappable.h"
#include "service/OnDownloadSongProtocol.h"
#include "service/model/FileUrl.h"
#include "service/model/KaraokeInfo.h"

namespace lvt {

class DownloadManager;

// Where a local record's cover is read from when a view draws it (the record holds no picture): none
// (the cover's URL, as for an online song); the stored cover file `localImg` (the default artwork without
// a readable one); the device library's artwork of the asset `localUrl`; the artwork inside the media file
// `localUrl` (a file without tags: as `file`).
enum class LocalCover { none, file, deviceArtwork, mediaFile };

class SongEntity : public Mappable {
  public:
    SongEntity() = default;
    SongEntity(std::string musicTitle, std::string musicArtist, std::string musicBitrate);

    // Service fields.
    std::string musicId;
    std::string catId;  // "1" marks a music video
    std::string catLevel;
    std::string catSubLevel;
    std::string musicTitleUrl;
    std::string musicArtist;
    std::string musicAlbum;
    std::string musicAlbumId;
    std::string musicYear;
    std::string musicBitrate;
    std::string musicLength;
    std::string musicTrackList;
    std::string coverImg;
    std::string id;
    std::string musicTitle;
    std::string musicWidth;
    std::string musicHeight;
    std::string thumbnailUrl;
    std::string thumbnail;
    std::string artistFaceUrl;
    std::string musicDownloads;
    std::string musicListen;
    std::string musicTrackId;
    std::string musicShortLyric;
    std::string musicThumbsTime;
    std::string catCustom;
    std::string musicDownloadToday;
    std::string musicDelete;
    std::string coverId;
    std::string musicComposer;
    std::string musicProduction;
    std::string musicTime;
    // Size texts of the files, shown by the download pop-up; set by their holder.
    std::string music32FileSize;
    std::string musicFileSize;
    std::string music320FileSize;
    std::string musicM4aFileSize;
    std::string musicLossLessFileSize;
    std::string musicUserName;
    std::string musicLyric;
    std::string musicImgHeight;
    std::string musicImgWidth;
    std::string musicImg;
    std::string videoThumbnail;
    std::string videoPreview;
    bool isAlbum = false;  // set by the mapping: `albumUrl` is not blank
    std::string albumUrl;
    std::string albumCover;
    std::string musicCover;
    std::string type;
    std::string musicArtistId;
    std::string fullUrl;
    std::string musicGenre;
    std::string previewUrl;
    std::string previewImg;

    // Local state.
    bool isPlay = false;
    bool isPause = false;
    bool isOnline = true;
    std::string position;  // place in a numbered list, at least two digits
    std::string localUrl;
    std::string localFileName;
    int count = 0;  // songs of a grouped row of the local library
    std::shared_ptr<DownloadManager> downloadManager;
    std::weak_ptr<OnDownloadSongProtocol> onDownloadSongProtocol;
    LocalCover localCover = LocalCover::none;
    int64_t playlist_id = 0;
    int64_t playlist_detail_id = 0;
    int64_t songHistoryId = 0;
    int64_t songLikeId = 0;
    bool isSongOfSinger = false;
    bool isChecked = false;
    bool isLike = false;
    bool isHideRadio = false;
    std::string songGroup = "Playlist";
    std::string localImg;

    std::shared_ptr<KaraokeInfo> musicKara;
    std::vector<std::shared_ptr<FileUrl>> fileUrls;
    std::string coverUrl;
    std::string coverThumb;
    std::string coverHtml;
    std::string videoCover;
    std::string videoTitle;
    std::string videoArtist;
    std::string albumArtist;
    std::string coverImage;
    std::string videoId;
    std::string artistId;
    std::string artistName;
    std::string artistCover;
    std::string artistAvatar;
    bool isArtist = false;  // set by the mapping: `artistId` is not blank

    // Per-quality file URLs. Each is looked up in `fileUrls` on its first read and then kept, even when
    // `fileUrls` changes later; assigning one replaces the kept text.
    std::string fileUrl() const { return cachedUrl(Quality::mp3_128); }
    std::string file32Url() const { return cachedUrl(Quality::kbps32); }
    std::string file320Url() const { return cachedUrl(Quality::mp3_320); }
    std::string fileM4aUrl() const { return cachedUrl(Quality::m4a); }
    std::string fileLossLessUrl() const { return cachedUrl(Quality::lossless); }
    std::string file180pUrl() const { return cachedUrl(Quality::p180); }
    std::string file360pUrl() const { return cachedUrl(Quality::p360); }
    std::string file720pUrl() const { return cachedUrl(Quality::p720); }
    std::string file1080pUrl() const { return cachedUrl(Quality::p1080); }
    void setFileUrl(std::string url) { setUrl(Quality::mp3_128, std::move(url)); }
    void setFile32Url(std::string url) { setUrl(Quality::kbps32, std::move(url)); }
    void setFile320Url(std::string url) { setUrl(Quality::mp3_320, std::move(url)); }
    void setFileM4aUrl(std::string url) { setUrl(Quality::m4a, std::move(url)); }
    void setFileLossLessUrl(std::string url) { setUrl(Quality::lossless, std::move(url)); }
    void setFile180pUrl(std::string url) { setUrl(Quality::p180, std::move(url)); }
    void setFile360pUrl(std::string url) { setUrl(Quality::p360, std::move(url)); }
    void setFile720pUrl(std::string url) { setUrl(Quality::p720, std::move(url)); }
    void setFile1080pUrl(std::string url) { setUrl(Quality::p1080, std::move(url)); }

    // The url of the first file labelled exactly `label`, else of the first file, else empty. Not kept.
    std::string urlForLabel(std::string_view label) const;

    // "music", "video" or the service's `type`: `type` when it is not blank (as stored), else "video"
    // when `catId` is "1", else "music".
    std::string kindText() const;
    // The numeric characters of the first non-blank of `id`, `musicId`, `videoId` and `artistId`.
    std::string keyId() const;

    void mapping(const Json& object) override;

  private:
    enum class Quality { mp3_128, kbps32, mp3_320, m4a, lossless, p180, p360, p720, p1080, count };
    std::string cachedUrl(Quality quality) const;
    void setUrl(Quality quality, std::string url) {
        urls_[static_cast<std::size_t>(quality)] = std::move(url);
    }

    mutable std::array<std::optional<std::string>, static_cast<std::size_t>(Quality::count)> urls_;
};

// A list of records, as the replies, the queue and the local library hand them around.
using SongList = std::vector<std::shared_ptr<SongEntity>>;

}  // namespace lvt
