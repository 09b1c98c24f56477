#pragma once
// Listener of one song's download progress. Nothing attaches one to a song yet.

namespace lvt {

class SongEntity;

class OnDownloadSongProtocol {
  public:
    virtual ~OnDownloadSongProtocol() = default;
    virtual void onDownloadProgress(SongEntity& song, double fraction) = 0;
    virtual void onDownloadFinished(SongEntity& song, bool succeeded) = 0;
};

}  // namespace lvt
