#pragma once
// One row of the download-quality pop-up.

#include <optional>
#include <string>

#include "coregraphics/CGColor.h"

namespace lvt {

class DownLoadEntity {
  public:
    DownLoadEntity() = default;
    DownLoadEntity(std::string musicTitle, std::string musicSinger, std::string musicBitrate,
                   std::string urlDownload, std::string typeTitle, std::string typeFile, std::string fileSize,
                   bool isCheck, std::optional<CoreGraphics::CGColor> color)
        : musicTitle(std::move(musicTitle)),
          musicSinger(std::move(musicSinger)),
          musicBitrate(std::move(musicBitrate)),
          urlDownload(std::move(urlDownload)),
          typeTitle(std::move(typeTitle)),
          typeFile(std::move(typeFile)),
          fileSize(std::move(fileSize)),
          isCheck(isCheck),
          color(color) {}

    std::string musicTitle;
    std::string musicSinger;
    std::string musicBitrate;  // short quality value, such as "320" or "1080"
    std::string urlDownload;   // address of the file to download
    std::string typeTitle;     // caption of the row
    std::string typeFile;      // quality label shown, such as "MP4 360p"
    std::string fileSize;
    bool isCheck = false;                        // the chosen row
    std::optional<CoreGraphics::CGColor> color;  // of the quality name
};

}  // namespace lvt
