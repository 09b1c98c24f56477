#pragma once
// The results of a search, one list per kind; a kind missing from the reply stays none.

#include <memory>
#include <string>

#include "service/Mappable.h"
#include "service/model/SearchDataTab.h"

namespace lvt {

class SearchDataEntity : public Mappable {
  public:
    std::string query;
    std::shared_ptr<SearchDataTab> music;
    std::shared_ptr<SearchDataTab> topMusic;
    std::shared_ptr<SearchDataTab> musicPlayback;
    std::shared_ptr<SearchDataTab> video;
    std::shared_ptr<SearchDataTab> artist;
    std::shared_ptr<SearchDataTab> album;

    void mapping(const Json& object) override;
};

}  // namespace lvt
