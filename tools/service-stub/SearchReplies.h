#pragma once
// The stub's answers to the service's search requests, found in a search index of its catalogue: a JSON
// object with a list of items for each kind ("music", "album", "video", "artist"), each item as the
// service sends it. A song's or video's title is its "music_title", an album's its "music_album", an
// artist's its "artist_nickname"; the singer is "music_artist".
//
// A request's query gives the words ("q"), the rows of a page ("rows", 50 when missing or not a positive
// number) and, as the results screen asks, one kind's page ("page_music=2": the songs' third page, pages
// counted from 0). The reply holds, for each kind, the page of the items found, closest first (see
// CatalogueSearch), with the rows asked for, the page and the number found ("row_total"). A request for
// a kind's later page gets that kind alone: the screen adds every list of a reply to what it shows, and
// the other kinds' first page came with the first reply. Nothing found gives every kind's list empty.

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "service-stub/CatalogueSearch.h"

namespace lvt::stub {

class SearchReplies {
  public:
    // Reads the text of an index; none when it is not an index (`failure` then says why).
    static std::optional<SearchReplies> read(const std::string& text, std::string& failure);

    // The reply's body to a request with these (decoded) query pairs.
    std::string reply(const std::vector<std::pair<std::string, std::string>>& query) const;

    // The item of `kind` ("music", "video", …) whose "id" (else "music_id") is `id`, as JSON text.
    std::optional<std::string> item(const std::string& kind, const std::string& id) const;

  private:
    struct Kind {
        std::vector<std::string> items;  // each as JSON text
        std::vector<std::string> ids;    // each item's, in the same order
        CatalogueSearch search;
    };
    std::array<Kind, 4> kinds_;
};

}  // namespace lvt::stub
