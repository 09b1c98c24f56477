#pragma once
// How the players choose among a song's files of several qualities, numbered from 0: which one streams,
// and the rows of the quality list.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/URL.h"
#include "service/model/MusicBitrateEntity.h"
#include "service/model/SongEntity.h"
#include "uikit/UITableView.h"

namespace lvt {

class StreamQuality {
  public:
    using FileAt = std::string (*)(const SongEntity& song, int index);
    using LabelAt = const char* (*)(int index);

    struct Choice {
        std::string file;
        int index = 0;
    };

    // On mobile data without leave to stream the chosen quality: the first file that is not blank.
    // Otherwise the `preferred` file, else the first that is not empty; without any, no file at
    // `preferred`.
    static Choice choose(const SongEntity& song, FileAt fileAt, int count, int64_t preferred);
    // One row for each file that is not blank, named by `labelAt`, the one at `chosen` active.
    static std::vector<std::shared_ptr<MusicBitrateEntity>> rows(const SongEntity& song, FileAt fileAt,
                                                                 LabelAt labelAt, int count, int chosen);
    // A tap on the row `row` of the quality `table`: hides the table; when the row's file reads as a URL,
    // plays it through `play`, then makes the row the only active one and reloads the table.
    static void select(const std::vector<std::shared_ptr<MusicBitrateEntity>>& rows, std::size_t row,
                       const std::weak_ptr<UIKit::UITableView>& table,
                       const std::function<void(const Foundation::URL&)>& play);
};

}  // namespace lvt
