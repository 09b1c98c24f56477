#pragma once
// A page of the audio player that hears each time the player has come on screen.

namespace lvt {

class OnChangeDataFinishProtocol {
  public:
    virtual ~OnChangeDataFinishProtocol() = default;
    virtual void onChangeDataFinish() = 0;
};

}  // namespace lvt
