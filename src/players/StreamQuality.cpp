/*
 * Picks the file of a song to stream, lists the usable qualities and handles a tap in that list.
 * Files are read through the caller's `fileAt`, so the same rules serve different kinds of files.
 * The entries made by rows are the ones select later plays and moves the active mark among.
 */
#include "players/StreamQuality.h"

#include "service/GlobalEntity.h"
#include "service/StringUtils.h"
#include "shell/Libs.h"

namespace lvt {

namespace {

// An unknown network type, or a name other than these three, doesn't count as mobile data.
bool onMobileData() {
    const auto kind = Libs::networkType();
    return kind && (*kind == "2G" || *kind == "3G" || *kind == "4G");
}

}  // namespace

StreamQuality::Choice StreamQuality::choose(const SongEntity& song, FileAt fileAt, int count,
                                            int64_t preferred) {
    // `preferred` is passed over here. If every file is blank, the usual choice below still runs.
    if (onMobileData() && !GlobalEntity::isCheckListen3G()) {
        for (int index = 0; index < count; ++index)
            if (std::string file = fileAt(song, index); !StringUtils::isBlank(file))
                return {std::move(file), index};
    }
    // The range is checked before the cast, so a huge stored number can't wrap into a valid index.
    if (preferred >= 0 && preferred < count) {
        if (std::string file = fileAt(song, static_cast<int>(preferred)); !file.empty())
            return {std::move(file), static_cast<int>(preferred)};
    }
    for (int index = 0; index < count; ++index)
        if (std::string file = fileAt(song, index); !file.empty())
            return {std::move(file), index};
    // The empty file tells the caller that nothing was found; the index may be out of range.
    return {"", static_cast<int>(preferred)};
}

// Blank files are skipped, so positions and qualities can differ: with only files 0 and 2, row 1
// is made with index 2.
std::vector<std::shared_ptr<MusicBitrateEntity>> StreamQuality::rows(const SongEntity& song, FileAt fileAt,
                                                                     LabelAt labelAt, int count, int chosen) {
    std::vector<std::shared_ptr<MusicBitrateEntity>> rows;
    for (int index = 0; index < count; ++index)
        if (std::string file = fileAt(song, index); !StringUtils::isBlank(file))
            rows.push_back(
                std::make_shared<MusicBitrateEntity>(labelAt(index), file, index, index == chosen));
    return rows;
}

void StreamQuality::select(const std::vector<std::shared_ptr<MusicBitrateEntity>>& rows, std::size_t row,
                           const std::weak_ptr<UIKit::UITableView>& tableRef,
                           const std::function<void(const Foundation::URL&)>& play) {
    auto table = tableRef.lock();
    if (table)
        table->setHidden(true);
    if (row >= rows.size())
        return;
    // Held apart from `rows`: playing may rebuild the list.
    auto entry = rows[row];
    if (StringUtils::isBlank(entry->musicBitrateUrl))
        return;
    // A row whose text is no URL starts nothing.
    auto url = Foundation::URL::fromString(entry->musicBitrateUrl);
    if (!url)
        return;
    play(*url);
    for (const auto& other : rows)
        other->isActive = false;
    // Marked through the held entry, so it works even if `rows` no longer contains it.
    entry->isActive = true;
    if (table)
        table->reloadData();
}

}  // namespace lvt
