#pragma once
// One category block of a home page.

#include <memory>
#include <string>
#include <vector>

#include "service/Mappable.h"
#include "service/SongEntity.h"

namespace lvt {

class HomeCategoryEntity : public Mappable {
  public:
    std::string catId;
    std::string title;
    std::string catURL;
    std::vector<std::shared_ptr<SongEntity>> listMusic;
    std::vector<std::shared_ptr<SongEntity>> listMusicNew;  // read from the same key as listAlbumNew
    int albumNewTotal = 0;
    std::vector<std::shared_ptr<SongEntity>> listAlbumNew;
    int albumOldTotal = 0;
    std::vector<std::shared_ptr<SongEntity>> listAlbumOld;

    void mapping(const Json& object) override;
};

}  // namespace lvt
