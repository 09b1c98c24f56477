/*
 * Stores what is known of a downloaded song as a small JSON file next to its media file, reads it
 * back and deletes it. Writing, reading and removing each start with `pathFor`, which turns the
 * stored path into the record's path or refuses it, and then resolve that under Documents. Writing
 * and reading walk the same list of text fields, so a field added there is carried both ways. No
 * state is kept between calls: a caller runs `checkSound` itself and hands the result to `write`,
 * and `read` gives it back.
 */
#include "database/DownloadRecord.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <system_error>

#include "database/DownloadFolder.h"
#include "database/MediaFileProbe.h"
#include "database/SongRowFields.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "service/StringUtils.h"

namespace lvt {

namespace fs = std::filesystem;

namespace {

constexpr const char* kRecordLogCategory = "database";
// The keys of the JSON object, with "video" and "song" as the values of "kind". Records already on
// disk use these strings: after a change, `read` would no longer find the old entries and would
// skip them.
constexpr const char* kKind = "kind";
constexpr const char* kCoverUrl = "coverUrl";
constexpr const char* kRowId = "rowId";
constexpr const char* kVideo = "video";
constexpr const char* kSong = "song";
constexpr const char* kSound = "sound";
constexpr const char* kBytes = "bytes";
constexpr const char* kSeconds = "seconds";
// The category of a music video.
constexpr const char* kVideoCatId = "1";

// Compares the whole first component, so "mp3x/A.mp3" is not in "mp3". The path must be normalised
// already: "./mp3/A.mp3" would begin with ".".
bool inFolder(const fs::path& normal, const char* folder) {
    return !normal.empty() && normal.begin()->string() == folder;
}

bool isWebAddress(const std::string& text) {
    return text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0;
}

std::optional<fs::path> resolved(const std::string& relative) {
    return Foundation::FileManager::defaultManager().resolveInDocuments(relative);
}

}  // namespace

std::optional<std::string> DownloadRecord::pathFor(const std::string& localUrl) {
    if (!DownloadFolder::isDownloadPath(localUrl))
        return std::nullopt;
    const fs::path normal(DownloadFolder::normalPath(localUrl));
    // `isDownloadPath` lets covers through too, hence the second folder test. A record's own name
    // is refused, or "A.record.json" would get a record "A.record.record.json".
    if (!inFolder(normal, DownloadFolder::mediaFolder) || isRecordFileName(normal.filename().string()))
        return std::nullopt;
    // Only the last extension is replaced: "mp3/A.b.mp3" gives "mp3/A.b.record.json".
    return (normal.parent_path() / (normal.stem().string() + suffix)).generic_string();
}

bool DownloadRecord::isRecordFileName(const std::string& fileName) {
    const std::string marker = suffix;
    // In "A.record.json" the suffix is found at 1, and 1 + 12 is the name's length, 13. The bare
    // name ".record.json" is found at 0 and does not count, nor does "A.record.json.mp3".
    const auto at = fileName.find(marker);
    // The record itself, or the temporary file it is written through ("….record.json.tmp-…").
    return at != std::string::npos && at > 0 &&
           (at + marker.size() == fileName.size() || fileName.compare(at + marker.size(), 5, ".tmp-") == 0);
}

std::optional<DownloadRecord::SoundCheck> DownloadRecord::checkSound(const fs::path& file) {
    const MediaFileProbe probe = MediaFileProbe::probe(file);
    std::error_code ec;
    const auto bytes = fs::file_size(file, ec);
    // `bytes` means nothing when `ec` is set, so a file whose size cannot be told gives no check.
    if (probe.verdict != MediaFileProbe::Verdict::sound || ec)
        return std::nullopt;
    return SoundCheck{bytes, probe.seconds};
}

bool DownloadRecord::write(const SongEntity& song, const std::string& coverUrl,
                           std::optional<std::int64_t> rowId, const std::optional<SoundCheck>& sound) {
    const auto relative = pathFor(song.localUrl);
    const auto path = relative ? resolved(*relative) : std::nullopt;
    if (!path) {
        Foundation::Log::error(kRecordLogCategory,
                               "A download's record has no place beside its file: " + song.localUrl);
        return false;
    }
    nlohmann::json record = nlohmann::json::object();
    record[kKind] = song.catId == kVideoCatId ? kVideo : kSong;
    for (const SongTextField& field : SongRowFields::textFields())
        record[field.column] = std::string(StringUtils::trimmed(song.*field.member));
    if (isWebAddress(coverUrl))
        record[kCoverUrl] = coverUrl;
    if (rowId)
        record[kRowId] = *rowId;
    if (sound) {
        // The double braces make an object of one key, which the length is then added to by name.
        record[kSound] = {{kBytes, sound->bytes}};
        if (sound->seconds)
            record[kSound][kSeconds] = *sound->seconds;
    }
    // Text that is not UTF-8 is written with its bad bytes replaced rather than not at all.
    const std::string text = record.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    Foundation::NSError error;
    if (!Foundation::FileManager::defaultManager().writeAtomically(*path, text, &error)) {
        Foundation::Log::error(kRecordLogCategory, "A download's record could not be written (" +
                                                       error.localizedDescription + "): " + *relative);
        return false;
    }
    return true;
}

std::optional<SongEntity> DownloadRecord::read(const std::string& localUrl,
                                               std::optional<SoundCheck>* sound) {
    // Cleared before the first early return, so the caller never keeps a value from an earlier
    // call.
    if (sound)
        sound->reset();
    const auto relative = pathFor(localUrl);
    const auto path = relative ? resolved(*relative) : std::nullopt;
    std::error_code ec;
    if (!path || !fs::is_regular_file(*path, ec))
        return std::nullopt;
    // Asked before the contents are loaded, so an oversized file is not read into memory.
    const auto size = fs::file_size(*path, ec);
    if (ec || size > maxBytes)
        return std::nullopt;
    const auto text = Foundation::FileManager::defaultManager().contentsOfFile(*path);
    if (!text)
        return std::nullopt;
    // Parsing without exceptions gives a discarded value for malformed text, which is no object
    // either.
    const auto record = nlohmann::json::parse(*text, nullptr, false);
    if (!record.is_object())
        return std::nullopt;
    SongEntity song;
    for (const SongTextField& field : SongRowFields::textFields()) {
        const auto value = record.find(field.column);
        if (value != record.end() && value->is_string())
            song.*field.member = std::string(StringUtils::trimmed(value->get_ref<const std::string&>()));
    }
    // The kind decides whether it is a video, whatever the fields say.
    if (const auto kind = record.find(kKind); kind != record.end() && kind->is_string()) {
        const bool video = kind->get_ref<const std::string&>() == kVideo;
        // Only a disagreement changes the category: "song" with category "1" clears it, while
        // "song" with "5" keeps "5".
        if (video != (song.catId == kVideoCatId))
            song.catId = video ? std::string(kVideoCatId) : std::string();
    }
    // The file is the one the record lies beside; a cover only in the downloads' cover folder.
    song.localUrl = DownloadFolder::normalPath(localUrl);
    const std::string cover = DownloadFolder::normalPath(song.localImg);
    const bool coverInItsFolder =
        DownloadFolder::isDownloadPath(cover) && inFolder(fs::path(cover), DownloadFolder::coverFolder);
    song.localImg = coverInItsFolder ? cover : std::string();
    if (const auto url = record.find(kCoverUrl);
        url != record.end() && url->is_string() && isWebAddress(url->get_ref<const std::string&>()))
        song.coverUrl = url->get_ref<const std::string&>();
    if (const auto id = record.find(kRowId);
        id != record.end() && id->is_number_integer() && id->get<std::int64_t>() > 0)
        song.id = std::to_string(id->get<std::int64_t>());
    if (const auto check = record.find(kSound); sound && check != record.end() && check->is_object()) {
        const auto bytes = check->find(kBytes);
        const auto seconds = check->find(kSeconds);
        // The parser stores whole numbers from zero up as unsigned, so a negative or fractional
        // size drops the check, though the song is still returned. A length of 0 drops only the
        // length.
        if (bytes != check->end() && bytes->is_number_unsigned()) {
            *sound = SoundCheck{bytes->get<std::uintmax_t>(), std::nullopt};
            if (seconds != check->end() && seconds->is_number_integer() && seconds->get<long long>() > 0)
                (*sound)->seconds = seconds->get<long long>();
        }
    }
    return song;
}

bool DownloadRecord::remove(const std::string& localUrl) {
    const auto relative = pathFor(localUrl);
    const auto path = relative ? resolved(*relative) : std::nullopt;
    // A path that can have no record counts as success, as does a record already gone; only a
    // failed deletion gives false.
    if (!path)
        return true;
    const auto& files = Foundation::FileManager::defaultManager();
    return !files.fileExists(*path) || files.removeItem(*path);
}

}  // namespace lvt
