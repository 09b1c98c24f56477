// Arbitrary bytes given to the media reader as a stream: probing, tags, a few chunks of sound, a few
// pictures converted to bitmaps and a seek. Never a crash or a hang; what decodes is whole frames of the
// channels it announced, and bitmaps of the size it announced.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "avfoundation/ByteSource.h"
#include "avfoundation/MediaReader.h"
#include "avfoundation/VideoPictureConverter.h"

namespace {

// Serves the input from memory. offset_ never passes bytes_.size(), which keeps the subtraction in
// read() from wrapping round.
class MemoryByteSource : public AVFoundation::ByteSource {
  public:
    explicit MemoryByteSource(std::string bytes) : bytes_(std::move(bytes)) {}
    // Copies what is left, up to size, and a negative size counts as zero: with 10 bytes held and
    // offset_ at 8, a request for 4 copies 2 and returns 2; the next returns 0.
    int read(std::uint8_t* buffer, int size) override {
        const auto count =
            std::min<std::size_t>(static_cast<std::size_t>(std::max(size, 0)), bytes_.size() - offset_);
        std::memcpy(buffer, bytes_.data() + offset_, count);
        offset_ += count;
        return static_cast<int>(count);
    }
    bool seek(std::int64_t offset) override {
        // An offset equal to the size is accepted and leaves nothing to read; a refused one leaves
        // the position unchanged.
        if (offset < 0 || static_cast<std::size_t>(offset) > bytes_.size())
            return false;
        offset_ = static_cast<std::size_t>(offset);
        return true;
    }
    std::int64_t size() override { return static_cast<std::int64_t>(bytes_.size()); }
    void cancel() override {}
    std::optional<Foundation::NSError> error() const override { return std::nullopt; }

  private:
    std::string bytes_;
    std::size_t offset_ = 0;
};

// Any result but a chunk ends the loop quietly, since arbitrary bytes may well fail to decode;
// only a chunk that contradicts the announced channels is reported.
void decodeSome(AVFoundation::MediaReader& reader, int chunks) {
    const int channels = reader.info().channels;
    AVFoundation::PcmChunk chunk;
    for (int i = 0; i < chunks; ++i) {
        Foundation::NSError error;
        if (reader.next(chunk, &error) != AVFoundation::MediaReader::Result::chunk)
            return;
        // The range test comes first, so the remainder is never taken by zero. With 2 channels,
        // 1024 samples pass and 1023 do not.
        if (channels <= 0 || channels > 2 || chunk.samples.size() % static_cast<std::size_t>(channels) != 0)
            lvt::fuzz::broken("sound that is not whole frames of the announced channels");
    }
}

void convertSome(AVFoundation::MediaReader& reader, int pictures) {
    const auto& info = reader.info();
    if (!info.hasVideo)
        return;
    AVFoundation::VideoPictureConverter converter;
    for (int i = 0; i < pictures; ++i) {
        Foundation::NSError error;
        AVFoundation::VideoPicture picture;
        if (reader.nextPicture(picture, &error) != AVFoundation::MediaReader::Result::chunk)
            return;
        const auto bitmap = converter.convert(picture, info.videoWidth, info.videoHeight);
        // No bitmap at all is tolerated; one of another size than announced is not.
        if (bitmap && (bitmap->width() != info.videoWidth || bitmap->height() != info.videoHeight))
            lvt::fuzz::broken("a picture not of the announced size");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Foundation::NSError error;
    auto source = std::make_shared<MemoryByteSource>(std::string(lvt::fuzz::text(data, size)));
    auto reader = AVFoundation::MediaReader::openSource(source, &error);
    if (!reader)
        return 0;
    // Pictures are tried only in streams that also have sound.
    if (!reader->info().hasAudio)
        return 0;
    // Small fixed counts bound the work spent on one input, however long its stream.
    decodeSome(*reader, 8);
    convertSome(*reader, 4);
    // The same reader goes on after the jump, so whatever it kept from the earlier decoding is
    // exercised too; a refused seek is no failure.
    if (reader->seek(0.5, true)) {
        decodeSome(*reader, 2);
        convertSome(*reader, 2);
    }
    return 0;
}
