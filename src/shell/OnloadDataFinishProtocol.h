#pragma once
// A pager page that receives its screen's data, by kind: a page overrides the kinds it shows and the others
// do nothing. A page that overrides one kind names the others with `using
// OnloadDataFinishProtocol::onloadDataFinish;`. Also the end of a refresh, which does nothing on a page
// without a refresh control. Pages take it as a virtual base, so that a page base and a shell seam that
// both name it give one protocol.

#include <memory>
#include <vector>

#include "service/model/SongEntity.h"

namespace lvt {

class HomeEntity;
class TopicEntity;

class OnloadDataFinishProtocol {
  public:
    virtual ~OnloadDataFinishProtocol() = default;
    // A list of songs, albums, videos or artists: the song, album, chart, search and video pages.
    virtual void onloadDataFinish(const SongList&) {}
    // One song or video: the video's lyric page.
    virtual void onloadDataFinish(const std::shared_ptr<SongEntity>&) {}
    // The home reply or the album-page reply: the home, new-album and new-song pages.
    virtual void onloadDataFinish(const std::shared_ptr<HomeEntity>&) {}
    // The topics: the topic page.
    virtual void onloadDataFinish(const std::vector<std::shared_ptr<TopicEntity>>&) {}
    virtual void endRefreshing() {}
};

}  // namespace lvt
