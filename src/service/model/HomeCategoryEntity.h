#pragma once
// One category block of a home page.

#include <memory>
#include <string>
#include <vector>

#include "service/Mappable.h"
#include "service/model/SongEntity.h"

namespace lvt {

class HomeCategoryEntity : public Mappable {
  public:
    std::string catId;
    std::string title;
    std::string catURL;
    SongList listMusic;
    SongList listMusicNew;  // read from the same key as listAlbumNew
    int albumNewTotal = 0;
    SongList listAlbumNew;
    int albumOldTotal = 0;
    SongList listAlbumOld;

    void mapping(const Json& object) override;
};

}  // namespace lvt
