#pragma once
// The listen information of a song or video: the full record with its files, lyrics and karaoke text,
// and the suggestions of what to play next. It carries its own envelope.
//
// Created blank it holds a blank data part with a blank song, so that a song of the local library can be
// put in its place; created from JSON, a missing "data" stays none.

#include <memory>
#include <string>

#include "service/Mappable.h"
#include "service/model/SongListenEntityData.h"

namespace lvt {

class SongListenEntity : public Mappable {
  public:
    SongListenEntity() : data(std::make_shared<SongListenEntityData>()) {}
    explicit SongListenEntity(FromJson) {}

    std::string message;
    int code = 0;
    std::shared_ptr<SongListenEntityData> data;

    void mapping(const Json& object) override;
};

}  // namespace lvt
