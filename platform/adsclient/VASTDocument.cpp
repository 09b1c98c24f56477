/*
 * Turns the bytes of an ad document into a list of media files and one wrapper tag URL, then picks
 * the media to play. read() runs the XML parser with a Reader as its delegate, which gathers text
 * between tags and files it at the end tag; the results move into the document only after the
 * parse succeeds. firstPlayableMediaUrl() later filters that stored list by type and by
 * isWebURL().
 */
#include "adsclient/VASTDocument.h"

#include <memory>
#include <set>

#include "foundation/URL.h"
#include "foundation/XMLParser.h"

namespace AdsClient {

namespace {

std::string trimmed(const std::string& text) {
    const auto begin = text.find_first_not_of(" \t\r\n");
    // Blank text must leave here: substr() with npos as its start would throw.
    if (begin == std::string::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

std::string lower(std::string text) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 can be.
    for (auto& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Collects the text of MediaFile and VASTAdTagURI elements, CDATA included, up to their end tags.
class Reader : public Foundation::XMLParserDelegate {
  public:
    std::vector<VASTMediaFile> mediaFiles;
    std::vector<std::string> tagUrls;

    void didStartElement(Foundation::XMLParser&, const std::string& name,
                         const std::map<std::string, std::string>& attributes) override {
        // A start tag drops the text gathered so far, so an element is kept only if no child opens
        // before its end tag.
        current_ = name;
        text_.clear();
        if (name == "MediaFile") {
            auto type = attributes.find("type");
            type_ = type != attributes.end() ? type->second : std::string();
        }
    }
    void didEndElement(Foundation::XMLParser&, const std::string& name) override {
        if (name == current_ && name == "MediaFile")
            mediaFiles.push_back({trimmed(text_), type_});
        if (name == current_ && name == "VASTAdTagURI")
            tagUrls.push_back(trimmed(text_));
        current_.clear();
        text_.clear();
    }
    // Appends, because one element's text may come in several pieces.
    void foundCharacters(Foundation::XMLParser&, const std::string& text) override { text_ += text; }
    void foundCDATA(Foundation::XMLParser&, const std::string& bytes) override { text_ += bytes; }

  private:
    std::string current_;
    std::string text_;
    std::string type_;
};

}  // namespace

bool isWebURL(const std::string& text) {
    auto url = Foundation::URL::fromString(text);
    if (!url || !url->scheme() || !url->host() || url->host()->empty())
        return false;
    const std::string scheme = lower(*url->scheme());
    return scheme == "http" || scheme == "https";
}

std::optional<VASTDocument> VASTDocument::read(const std::string& bytes) {
    auto reader = std::make_shared<Reader>();
    Foundation::XMLParser parser(bytes);
    parser.setDelegate(reader);
    if (!parser.parse())
        return std::nullopt;
    VASTDocument document;
    document.mediaFiles_ = std::move(reader->mediaFiles);
    for (const auto& tag : reader->tagUrls) {
        if (!tag.empty()) {
            document.wrapperTagUrl_ = tag;
            break;
        }
    }
    return document;
}

std::optional<std::string> VASTDocument::firstPlayableMediaUrl() const {
    for (const auto& file : mediaFiles_) {
        static const std::set<std::string> playable = {"video/mp4",  "video/quicktime", "video/x-m4v",
                                                       "video/3gpp", "audio/mp4",       "audio/mpeg",
                                                       "audio/aac",  "audio/x-m4a"};
        const std::string type = lower(trimmed(file.type));
        // Document order decides, not quality. " Video/MP4 " matches as "video/mp4", and a missing
        // type passes on its URL alone.
        const bool playableType = type.empty() || playable.contains(type);
        if (playableType && isWebURL(file.url))
            return file.url;
    }
    return std::nullopt;
}

}  // namespace AdsClient
