#pragma once
// A row of the multi-select list: what it shows and what its action needs, never a whole song read for
// it. A stored row (a download, a history row) is its id; a favourite or a search result points to the
// entry the service's reply already holds.

#include <cstdint>
#include <memory>
#include <string>

#include "service/model/SongEntity.h"

namespace lvt {

struct ChooserRow {
    std::string title;
    std::string artist;
    // The stored row's id: the download's or the history row's.
    int64_t rowId = 0;
    // A favourite or a search result: the service's entry.
    std::shared_ptr<SongEntity> entry;
    bool checked = false;
    // Shown without its tick box, never chosen: a search result the playlist already holds.
    bool boxHidden = false;
};

}  // namespace lvt
