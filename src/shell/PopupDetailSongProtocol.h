#pragma once
// The song operations a screen offers its song action sheet: download, share, add to a playlist, and the
// download pop-up presented by the screen itself. The sheet keeps the screen as this; the base screen
// implements it.

#include <memory>
#include <string>

#include "service/model/SongEntity.h"

namespace lvt {

class PopupDetailSongProtocol {
  public:
    virtual ~PopupDetailSongProtocol() = default;
    virtual void showPopupDownload(const std::shared_ptr<SongEntity>& song) = 0;
    virtual void shareSong(const std::string& link) = 0;
    virtual void showAddToPlaylist(const std::shared_ptr<SongEntity>& song) = 0;
    virtual void presentPopupDownload(const std::shared_ptr<SongEntity>& song) = 0;
};

}  // namespace lvt
