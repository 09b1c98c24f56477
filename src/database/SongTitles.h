#pragma once
// The songs of the local library as a list to choose from reads them: each row's id, title and singer,
// nothing else of it. A list of thousands of rows to tick costs its texts only, not the rows' whole
// entities (a few kilobytes each).

#include <cstdint>
#include <string>
#include <vector>

namespace lvt {

class SongTitles {
  public:
    struct Row {
        int64_t id = 0;
        std::string title;
        std::string artist;
    };
    using Rows = std::vector<Row>;

    // The history's songs (every row but videos), respectively its videos, newest first; the ids are
    // the history rows'.
    static Rows history(bool videos);
    // The downloaded songs (every row but videos), respectively videos, by title; the ids are the stored
    // rows'.
    static Rows downloads(bool videos);
    // The downloaded songs that the offline playlist `playlistId` does not hold; the ids are the stored
    // rows'.
    static Rows notInPlaylist(const std::string& playlistId);
};

}  // namespace lvt
