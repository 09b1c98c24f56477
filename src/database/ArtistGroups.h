#pragma once
// The artists of the stored songs of a table: every artist text is split at "," and ";" into single
// names, and each name comes once with the number of times it occurs (a row naming an artist twice
// counts twice), in ascending byte order. Videos are left out.

#include <memory>
#include <string>
#include <vector>

#include "service/model/SongEntity.h"

namespace lvt {

class ArtistGroups {
  public:
    // One `SongEntity` per name with `musicArtist` and `count`; empty when the query fails (then
    // `failureText` is printed) or there is no database. With `printRows` each result row is also
    // written to the console.
    static std::vector<std::shared_ptr<SongEntity>> list(const std::string& table, const char* failureText,
                                                         bool printRows);
};

}  // namespace lvt
