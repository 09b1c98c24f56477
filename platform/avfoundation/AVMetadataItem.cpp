/*
 * Defines the metadata key names and reads an item's value by the type it holds. Each reader
 * returns a copy, or none when the value is of another type or missing.
 */
#include "avfoundation/AVMetadataItem.h"

namespace AVFoundation {

const AVMetadataKey AVMetadataCommonKeyTitle = "title";
const AVMetadataKey AVMetadataCommonKeyArtist = "artist";
const AVMetadataKey AVMetadataCommonKeyAlbumName = "albumName";
const AVMetadataKey AVMetadataCommonKeyType = "type";
const AVMetadataKey AVMetadataCommonKeyArtwork = "artwork";
const AVMetadataKey AVMetadataID3MetadataKeyTrackNumber = "TRCK";

std::optional<std::string> AVMetadataItem::stringValue() const {
    if (auto s = std::get_if<std::string>(&value_))
        return *s;
    return std::nullopt;
}

// Text is not parsed: an item holding the string "5" has a string value and no number value.
std::optional<double> AVMetadataItem::numberValue() const {
    if (auto n = std::get_if<double>(&value_))
        return *n;
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> AVMetadataItem::dataValue() const {
    if (auto d = std::get_if<std::vector<std::uint8_t>>(&value_))
        return *d;
    return std::nullopt;
}

}  // namespace AVFoundation
