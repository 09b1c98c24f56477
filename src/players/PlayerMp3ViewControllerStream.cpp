// The audio player's choice of stream and its bitrate list: which file of a song plays, by preference
// and network, and the switch to another bitrate at the same position.

#include "foundation/FileManager.h"
#include "players/MusicBitrateUITableViewCell.h"
#include "players/PlayerMp3ViewController.h"
#include "players/StreamQuality.h"
#include "service/GlobalEntity.h"
#include "service/StringUtils.h"
#include "shell/Libs.h"
#include "ui/ViewExtensions.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

namespace {

// The file URL text of each quality index, in index order.
std::string fileOfQuality(const SongEntity& song, int index) {
    // The index is shared with the quality labels and the saved musicBitrate, so the cases cannot
    // be renumbered alone. An index outside 0 to 3 gives empty text.
    switch (index) {
        case 0:
            return song.fileUrl();
        case 1:
            return song.file320Url();
        case 2:
            return song.fileM4aUrl();
        case 3:
            return song.file32Url();
        default:
            return "";
    }
}

}  // namespace

// Picks the file and also records its index in musicBitrate, which bitrateList later passes on
// when it builds the rows. Call it for the song about to play; streamFile makes the same choice
// without touching that state.
std::string PlayerMp3ViewController::streamUrl(const SongEntity& song) {
    auto choice = StreamQuality::choose(song, fileOfQuality, kQualityCount, GlobalEntity::musicBitrateMp3());
    musicBitrate = choice.index;
    return std::move(choice.file);
}

std::string PlayerMp3ViewController::streamFile(const SongEntity& song) {
    return StreamQuality::choose(song, fileOfQuality, kQualityCount, GlobalEntity::musicBitrateMp3()).file;
}

std::string PlayerMp3ViewController::localFileUrl(const SongEntity& song) {
    auto id = StringUtils::trimmed(song.musicId);
    // An id of "0" counts as no id. A device library song with id "0" or blank gets its own URL
    // back, while one with id "123" goes on to the Documents check.
    const bool downloaded = !id.empty() && id != "0";
    if (!downloaded && Libs::isDeviceLibrarySong(song.localUrl))
        return song.localUrl;
    // A downloaded file, also one taken back into the library without the service's id: a path under
    // Documents only (not absolute, no ".."), and the file must be there.
    const auto& files = Foundation::FileManager::defaultManager();
    if (Libs::isEmpty(song.localUrl) || !files.resolveInDocuments(song.localUrl) ||
        !Libs::fileExists(song.localUrl))
        return "";
    // The song stores a path relative to Documents, so the full URL is put together anew at each
    // call.
    return files.documentsURLString() + song.localUrl;
}

// Rebuilds the rows for the current song and closes the list. The old rows go first, so without a
// song the array is left empty.
void PlayerMp3ViewController::bitrateList() {
    musicBitrateArrayEntity.clear();
    auto song = currentSong();
    if (!song)
        return;
    if (song->isOnline) {
        musicBitrateArrayEntity =
            StreamQuality::rows(*song, fileOfQuality, qualityLabel, kQualityCount, musicBitrate);
    } else {
        // A song on the device has one file and so a single row, labelled from its own bitrate:
        // "128" becomes "128kbps".
        musicBitrateArrayEntity.push_back(
            std::make_shared<MusicBitrateEntity>(song->musicBitrate + "kbps", "", 0, true));
    }
    // The rows are filled before the table is looked up, so they are right even when there is no
    // table yet.
    auto table = tableViewMusicBitrate.lock();
    if (!table)
        return;
    table->separatorStyle = UITableViewCellSeparatorStyle::none;
    serveCells(*table, "MusicBitrateUITableViewCell", "MusicBitrateUITableViewCell",
               selfAs<PlayerMp3ViewController>());
    table->reloadData();
    table->setHidden(true);
}

// StreamQuality::select gets the rows, the chosen row and the table; the function passed to it
// does the switch for the URL it is given.
void PlayerMp3ViewController::selectBitrate(std::size_t row) {
    StreamQuality::select(
        musicBitrateArrayEntity, row, tableViewMusicBitrate,
        [this](const Foundation::URL& url) {
            // Read before playUrl, which puts a new item in place of the one being timed. Without
            // an item, or with a time that is not finite, the new stream starts at 0.
            double position = 0;
            if (const auto& platform = playerAudio->player(); platform && platform->currentItem()) {
                auto now = platform->currentItem()->currentTime();
                if (now.isFinite())
                    position = now.seconds();
            }
            // Holds on to the old item across playUrl so that its texts and artwork can be copied
            // to the new one.
            auto previous = playerItem;
            playUrl(url);
            // The lock screen keeps the song's texts and picture.
            if (previous) {
                playerItem->setTitle(previous->title());
                playerItem->setArtist(previous->artist());
                playerItem->setAlbum(previous->album());
                playerItem->setArtwork(previous->artwork());
            }
            // The seek has to follow playUrl to apply to the new stream, and the refresh comes
            // last so that it sees both the copied texts and the new position.
            playerAudio->seek(position);
            playerAudio->refreshNowPlayingInfo();
        });
}

void PlayerMp3ViewController::btnShowListMusicBitrate(UIButton&) {
    if (auto table = tableViewMusicBitrate.lock())
        table->setHidden(!table->isHidden());
}

long PlayerMp3ViewController::numberOfRowsInSection(UITableView&, long) {
    return static_cast<long>(musicBitrateArrayEntity.size());
}

std::shared_ptr<UITableViewCell> PlayerMp3ViewController::cellForRowAt(UITableView& table,
                                                                       const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<MusicBitrateUITableViewCell>(
        table.dequeueReusableCell("MusicBitrateUITableViewCell", indexPath));
    // Covers a dequeue that returns nothing or a cell of another type.
    if (!cell)
        cell = make<MusicBitrateUITableViewCell>();
    auto row = static_cast<std::size_t>(indexPath.row);
    // The sign is tested on the original index because a negative one turns into a huge number in
    // the cast. A row past the end of the list still gets a cell, just not a configured one.
    if (indexPath.row >= 0 && row < musicBitrateArrayEntity.size())
        cell->configure(*musicBitrateArrayEntity[row]);
    return cell;
}

void PlayerMp3ViewController::didSelectRowAt(UITableView&, const IndexPath& indexPath) {
    // Negative rows stop here, before the cast to an unsigned type.
    if (indexPath.row >= 0)
        selectBitrate(static_cast<std::size_t>(indexPath.row));
}

}  // namespace lvt
