#pragma once
// What the ads client reads of an ad document: the media files of an inline ad and the tag URL of a
// wrapper. Read with the XML reader, so nothing outside the document is ever loaded.

#include <optional>
#include <string>
#include <vector>

namespace AdsClient {

struct VASTMediaFile {
    std::string url;  // trimmed text of the element
    std::string type;
};

class VASTDocument {
  public:
    // None when the bytes are not a well-formed document.
    static std::optional<VASTDocument> read(const std::string& bytes);

    const std::vector<VASTMediaFile>& mediaFiles() const { return mediaFiles_; }
    // The first wrapper's tag URL (trimmed); empty when the document has none.
    const std::string& wrapperTagUrl() const { return wrapperTagUrl_; }
    // The first media file this client can play: an http(s) URL of an MP4, QuickTime,
    // 3GPP, MPEG or AAC type (or no type).
    std::optional<std::string> firstPlayableMediaUrl() const;

  private:
    std::vector<VASTMediaFile> mediaFiles_;
    std::string wrapperTagUrl_;
};

// True for text that parses as a URL with the http or https scheme and a host.
bool isWebURL(const std::string& text);

}  // namespace AdsClient
