/*
 * Keeps the service's paging values as optionals beside the list of liked records, which is a
 * plain vector.
 */
#pragma once
// One page of favourites with its paging fields.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/Mappable.h"
#include "service/model/LikedData.h"

namespace lvt {

class SongLikeData : public Mappable {
  public:
    // Optional, so that a number never read stays apart from a real 0.
    std::optional<int> firstPage;
    std::optional<int> lastPage;
    std::optional<int> perPage;
    std::optional<int> from;
    std::optional<int> to;
    std::optional<int> total;
    std::optional<int> currentPage;
    std::optional<std::string> firstPageUrl;
    std::optional<std::string> lastPageUrl;
    std::optional<std::string> nextPageUrl;
    std::optional<std::string> path;
    std::vector<std::shared_ptr<LikedData>> data;

    void mapping(const Json& object) override;
};

}  // namespace lvt
