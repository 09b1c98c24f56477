#pragma once
// An artist's profile, whether the user follows the artist, and the artist's songs.

#include <memory>
#include <optional>

#include "service/Mappable.h"
#include "service/model/ArtistMusicList.h"
#include "service/model/ArtistProfileData.h"

namespace lvt {

class ArtistProfile : public Mappable {
  public:
    std::shared_ptr<ArtistProfileData> profile;
    std::optional<bool> favourite;
    std::shared_ptr<ArtistMusicList> playlist;

    void mapping(const Json& object) override;
};

}  // namespace lvt
