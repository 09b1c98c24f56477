#pragma once
// An artist's profile, whether the user follows the artist, and the artist's songs.

#include <memory>
#include <optional>

#include "service/ArtistMusicList.h"
#include "service/ArtistProfileData.h"
#include "service/Mappable.h"

namespace lvt {

class ArtistProfile : public Mappable {
  public:
    std::shared_ptr<ArtistProfileData> profile;
    std::optional<bool> favourite;
    std::shared_ptr<ArtistMusicList> playlist;

    void mapping(const Json& object) override;
};

}  // namespace lvt
