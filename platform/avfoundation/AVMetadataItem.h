#pragma once
// One item of media metadata: a key in its own key space, an optional common key shared by all
// formats, and a value that is text, a number or raw bytes.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace AVFoundation {

using AVMetadataKey = std::string;

extern const AVMetadataKey AVMetadataCommonKeyTitle;             // "title"
extern const AVMetadataKey AVMetadataCommonKeyArtist;            // "artist"
extern const AVMetadataKey AVMetadataCommonKeyAlbumName;         // "albumName"
extern const AVMetadataKey AVMetadataCommonKeyType;              // "type" (the genre)
extern const AVMetadataKey AVMetadataCommonKeyArtwork;           // "artwork"
extern const AVMetadataKey AVMetadataID3MetadataKeyTrackNumber;  // "TRCK"

using AVMetadataValue = std::variant<std::monostate, std::string, double, std::vector<std::uint8_t>>;

class AVMetadataItem {
  public:
    AVMetadataItem() = default;
    AVMetadataItem(std::optional<AVMetadataKey> commonKey, std::string key, AVMetadataValue value)
        : commonKey_(std::move(commonKey)), key_(std::move(key)), value_(std::move(value)) {}

    static std::shared_ptr<AVMetadataItem> make(std::optional<AVMetadataKey> commonKey, std::string key,
                                                AVMetadataValue value) {
        return std::make_shared<AVMetadataItem>(std::move(commonKey), std::move(key), std::move(value));
    }

    const std::optional<AVMetadataKey>& commonKey() const { return commonKey_; }
    // The key as the container names it ("title", "TIT2", "lyrics-eng", ...).
    const std::string& key() const { return key_; }
    const AVMetadataValue& value() const { return value_; }
    bool hasValue() const { return !std::holds_alternative<std::monostate>(value_); }

    // The value when it is text.
    std::optional<std::string> stringValue() const;
    // The value when it is a number.
    std::optional<double> numberValue() const;
    // The value when it is raw bytes.
    std::optional<std::vector<std::uint8_t>> dataValue() const;

  private:
    std::optional<AVMetadataKey> commonKey_;
    std::string key_;
    AVMetadataValue value_;
};

using AVMetadataItems = std::vector<std::shared_ptr<AVMetadataItem>>;

}  // namespace AVFoundation
