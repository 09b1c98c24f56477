#pragma once
// A source that decodes with MediaReader on a decoding worker: it opens the media, reports what it
// found, keeps a little decoded sound ahead of the media clock and writes it to the sink as the clock
// passes it. Video pictures are decoded as the clock reaches them (those already late are passed over)
// and, while pictures are wanted, the one due is converted to a bitmap and reported; after a seek that is
// the picture at the landing point. Loading progress comes from the file (all of it at once) or from the byte
// source's owner. Stopping does not wait for the worker to close the media: it waits only for a write in
// progress, and nothing is written or reported afterwards.

#include <algorithm>
#include <functional>
#include <memory>

#include "avfoundation/MediaSource.h"

namespace AVFoundation {

class DecodingMediaSource : public MediaSource {
  public:
    using Opener = std::function<std::unique_ptr<MediaReader>(Foundation::NSError*)>;

    // A local file: loaded as a whole once opened.
    static std::shared_ptr<DecodingMediaSource> forFile(const std::string& path);
    // Bytes from `bytes`; `wholeOnOpen` reports the whole range as loaded once opened (otherwise the
    // byte source's owner reports progress through reportLoaded).
    static std::shared_ptr<DecodingMediaSource> forBytes(std::shared_ptr<ByteSource> bytes, bool wholeOnOpen);

    ~DecodingMediaSource() override;
    void start(std::weak_ptr<MediaSourceClient> client) override;
    void seek(std::uint64_t generation, double seconds, bool exact) override;
    void setClock(const MediaClock& clock) override;
    void setOutput(std::shared_ptr<AudioSink> sink, float gain) override;
    void setPicturesWanted(bool wanted) override;
    bool reportsEndOfSound() const override { return true; }
    void stop() override;

    // Loading progress of a stream as a fraction of its bytes (main thread): reported to the client as
    // that fraction of the duration once the duration is known.
    void reportLoaded(double startFraction, double endFraction, bool complete);
    void reportRunDry();
    // The byte source failed for good (main thread): the item fails with its error.
    void reportFailure(const Foundation::NSError& error);
    // Sound that ends this much before the declared duration, or more, ends the media early: less is
    // taken for an estimated duration (a variable bit rate file without an index).
    static double earlyEndMargin(double duration) { return std::max(0.5, 0.05 * duration); }
    // Seconds of decoded sound kept ahead of the clock.
    static constexpr double kDecodeAhead = 1.0;

  private:
    DecodingMediaSource(Opener opener, std::shared_ptr<ByteSource> bytes, bool wholeOnOpen);
    struct Shared;
    class Run;
    static void run(const std::shared_ptr<Shared>& shared, const Opener& opener, bool wholeOnOpen);
    static void stop(const std::shared_ptr<Shared>& shared, const std::shared_ptr<ByteSource>& bytes);
    Opener opener_;
    std::shared_ptr<ByteSource> bytes_;
    bool wholeOnOpen_;
    std::shared_ptr<Shared> shared_;
    bool started_ = false;
};

}  // namespace AVFoundation
