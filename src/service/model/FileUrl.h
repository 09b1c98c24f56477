#pragma once
// One playable or downloadable file of a song.

#include <string>

#include "service/Mappable.h"

namespace lvt {

class FileUrl : public Mappable {
  public:
    std::string url;    // address of the file
    std::string label;  // its quality: "32kbps", "128kbps", "320kbps", "m4a", "flac", "180p" ... "1080p"
    std::string size;   // size text as sent
    std::string type;   // file type text as sent

    void mapping(const Json& object) override;
};

}  // namespace lvt
