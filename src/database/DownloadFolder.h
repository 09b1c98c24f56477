#pragma once
// Where downloads lie in Documents, and how a stored path names one: the media files under "mp3" (each
// with its own record beside it, `DownloadRecord`), their covers under "images". A stored path is
// relative to Documents and read leniently: "mp3/./A.mp3" and " mp3/A.mp3" are the same file.

#include <filesystem>
#include <string>
#include <vector>

namespace lvt {

class DownloadFolder {
  public:
    // The folders of Documents a download's media and cover go to.
    static constexpr const char* mediaFolder = "mp3";
    static constexpr const char* coverFolder = "images";

    // The media files of the downloads folder under `documents`, as paths relative to Documents, in order.
    static std::vector<std::string> mediaFiles(const std::filesystem::path& documents);
    // Whether `relative` names a file under Documents.
    static bool fileThere(const std::string& relative);
    // Whether `path` (relative to Documents) lies in the downloads' media or cover folder.
    static bool isDownloadPath(const std::string& path);
    // "mp3/./A.mp3" and "mp3/A.mp3" are the same file; surrounding blanks are not part of a stored path.
    static std::string normalPath(const std::string& path);
};

}  // namespace lvt
