/*
 * Opens media files to judge whether their sound can be played to near the announced end, and
 * collects tags, length and rate on the way. A cheap check compares a file's size with its stored
 * length and rate, so that a caller can decide whether opening it is worth the cost. Single and
 * batch probes share one examination that touches no shared state; the counter of probes is raised
 * outside it, on the calling thread.
 */
#include "database/MediaFileProbe.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <system_error>
#include <thread>
#include <utility>

#include "avfoundation/MediaReader.h"
#include "foundation/ProcessReset.h"
#include "service/StringUtils.h"

namespace lvt {

namespace {

// The category of a music video.
constexpr const char* kVideoCatId = "1";
// Beyond these a stored length or rate is not believed.
constexpr std::int64_t kLongestSeconds = 24 * 3600;
constexpr std::int64_t kHighestKbps = 100000;
// The most files opened at once.
constexpr std::size_t kMostThreads = 8;

struct ProbeState {
    std::size_t probes = 0;
};

ProbeState& probeState() {
    return Foundation::ProcessReset::state<ProbeState>("lvt.MediaFileProbe");
}

// A stored whole number within (0, `highest`].
std::optional<std::int64_t> storedNumber(std::string_view text, std::int64_t highest) {
    // Text that is no number, zero and anything above the limit all come back as not known.
    const auto number = StringUtils::parseInt64(StringUtils::trimmed(text));
    if (!number || *number <= 0 || *number > highest)
        return std::nullopt;
    return number;
}

// Whether the file's sound reaches `reached` seconds: a seek a little further lands no earlier (on the
// last packet there is, for a file cut short) and sound decodes there.
bool soundReaches(AVFoundation::MediaReader& reader, double reached) {
    // The seek aims halfway between the wanted point and the end. For 200 announced seconds and a
    // share of 0.85, `reached` is 170 and the target 185; a file whose data stops at 120 lands
    // before 170 and fails.
    const auto landed = reader.seek(reached + (reader.info().duration - reached) / 2, false);
    if (!landed || *landed < reached)
        return false;
    AVFoundation::PcmChunk chunk;
    Foundation::NSError error;
    return reader.next(chunk, &error) == AVFoundation::MediaReader::Result::chunk;
}

}  // namespace

std::size_t MediaFileProbe::probesThisRun() {
    return probeState().probes;
}

bool MediaFileProbe::mayBeCutShort(std::uintmax_t bytes, std::string_view catId, std::string_view seconds,
                                   std::string_view kbps) {
    const auto length = storedNumber(seconds, kLongestSeconds);
    const auto rate = storedNumber(kbps, kHighestKbps);
    // Both factors are bounded by now, so the product below stays near 1.08e12 at most and fits 64
    // bits. A song of 200 seconds at 320 kbps needs 200 * 320 * 125 = 8,000,000 bytes.
    if (StringUtils::trimmed(catId) == kVideoCatId || !length || !rate)
        return false;
    // A kbps is 125 bytes a second.
    return bytes < static_cast<std::uintmax_t>(*length * *rate * 125);
}

MediaFileProbe MediaFileProbe::probe(const std::filesystem::path& file) {
    ++probeState().probes;
    return examine(file);
}

std::vector<MediaFileProbe> MediaFileProbe::probeAll(const std::vector<std::filesystem::path>& files) {
    probeState().probes += files.size();
    std::vector<MediaFileProbe> found(files.size());
    // Each worker claims the next index from this counter, so no two write the same slot, and
    // `found` has its full size beforehand so that no slot moves.
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < files.size(); i = next++)
            found[i] = examine(files[i]);
    };
    // The core count may be reported as 0, hence the floor of 1. Three files on 16 cores get 3
    // threads, twenty files get 8.
    const std::size_t threads = std::min<std::size_t>(
        {files.size(), std::max(1u, std::thread::hardware_concurrency()), kMostThreads});
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < threads; ++t)
        helpers.emplace_back(work);
    // The calling thread works too, which is why the helpers are counted from 1. With no files
    // there are no helpers and this returns at once.
    work();
    for (auto& helper : helpers)
        helper.join();
    return found;
}

MediaFileProbe MediaFileProbe::examine(const std::filesystem::path& file) {
    MediaFileProbe found;
    Foundation::NSError error;
    auto reader = AVFoundation::MediaReader::openFile(file.string(), &error);
    if (!reader || !reader->info().hasAudio)
        return found;
    const AVFoundation::MediaInfo& media = reader->info();
    const std::pair<const std::string*, std::string*> tags[] = {
        {&AVFoundation::AVMetadataCommonKeyTitle, &found.title},
        {&AVFoundation::AVMetadataCommonKeyArtist, &found.artist},
        {&AVFoundation::AVMetadataCommonKeyAlbumName, &found.album},
    };
    for (const auto& item : media.metadata) {
        if (!item || !item->commonKey())
            continue;
        // The first text that is not blank wins for each field; later items with the same key are
        // passed over.
        for (const auto& [key, field] : tags) {
            if (*item->commonKey() != *key || !field->empty())
                continue;
            if (auto text = item->stringValue())
                *field = std::string(StringUtils::trimmed(*text));
        }
    }
    AVFoundation::PcmChunk chunk;
    // Sound must really decode, not just be announced. The tags are filled by now, so a file
    // judged `notSound` here can still carry a title.
    if (reader->next(chunk, &error) != AVFoundation::MediaReader::Result::chunk)
        return found;
    found.video = media.hasVideo;
    // A length that is not finite or is under half a second leaves length and rate unset and skips
    // the check of the end, so such a file counts as sound.
    if (std::isfinite(media.duration) && media.duration >= 0.5) {
        found.seconds = std::llround(media.duration);
        std::error_code ec;
        const auto bytes = std::filesystem::file_size(file, ec);
        if (!ec && bytes > 0)
            found.kbps = std::llround(static_cast<double>(bytes) * 8 / media.duration / 1000);
        if (!soundReaches(*reader, media.duration * kShareReached)) {
            found.verdict = Verdict::endsEarly;
            return found;
        }
    }
    found.verdict = Verdict::sound;
    return found;
}

}  // namespace lvt
