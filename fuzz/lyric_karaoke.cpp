// A song's karaoke text and lyric from the service, shown on the player's lyric page: the timed lines
// read and highlighted as the song plays, and the lyric's parts with and without subtitles, laid out.
// Never a crash; the kept lines start at no negative time and strictly later one after another, and
// the highlight is always one of them (or none).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "AppFonts.h"
#include "FuzzSupport.h"
#include "foundation/RunLoop.h"
#include "players/PlayerMp3ViewController.h"
#include "players/TabLyricMp3ViewController.h"
#include "service/GlobalEntity.h"

namespace {

// The player with its lyric page, made once: its interface is the costly part.
std::shared_ptr<lvt::PlayerMp3ViewController> makePlayer() {
    lvt::PlayerMp3ViewController::registerInterfaceFile();
    auto player = UIKit::make<lvt::PlayerMp3ViewController>();
    player->loadViewIfNeeded();
    player->tabLyricViewController->loadViewIfNeeded();
    player->tabLyricViewController->view()->setFrame({0, 0, 375, 331});
    return player;
}

void checkHighlight(const lvt::TabLyricMp3ViewController& page) {
    if (page.lastIndex < -1 || page.lastIndex >= static_cast<long>(page.karaokeLines.size()))
        lvt::fuzz::broken("highlight outside the lines");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto player = makePlayer();
    const std::string text(lvt::fuzz::text(data, size));
    (void)lvt::TabLyricMp3ViewController::parseTimeCode(text);

    auto reply = std::make_shared<lvt::SongListenEntity>();
    auto song = std::make_shared<lvt::SongEntity>();
    song->musicLyric = text;
    song->musicKara = std::make_shared<lvt::KaraokeInfo>();
    song->musicKara->musicKara = text;
    reply->data->music = song;
    player->songListenEntity = reply;
    auto& page = *player->tabLyricViewController;

    page.showKaraoke();
    const auto& lines = page.karaokeLines;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].startTime < 0 || (i > 0 && lines[i].startTime <= lines[i - 1].startTime))
            lvt::fuzz::broken("karaoke lines out of order");
    const double last = lines.empty() ? 0 : static_cast<double>(lines.back().startTime) / 1000;
    for (const double seconds :
         {0.0, last / 2, last + 1, 1e300, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        page.updateKaraoke(seconds);
        checkHighlight(page);
    }
    Foundation::RunLoop::main().runUntilIdle();

    lvt::GlobalEntity::setSubActive(size % 2 == 0);
    page.showLyric();
    page.showSubLyric();
    page.showNoSubLyric();
    (void)page.nextAvailableMode(page.kar);
    Foundation::RunLoop::main().runUntilIdle();
    return 0;
}
