#pragma once
// The shell's view of the favourites holder: every screen makes sure the one holder exists, which starts
// loading the signed-in user's favourites.

namespace lvt {

class SongLikeServiceBase {
  public:
    virtual ~SongLikeServiceBase() = default;
};

}  // namespace lvt
