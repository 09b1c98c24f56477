/*
 * Tests the asset's URL in a fixed order, and the first match decides which source is built; a
 * refused case fills `error` and gives null. The resource-loader delegate is looked at last, so it
 * is not consulted for scripted, file or http(s) URLs. For http(s) the byte source reports its
 * loading progress and failures to the decoding source that reads from it.
 */
#include "avfoundation/MediaSourceFactory.h"

#include "avfoundation/AVURLAsset.h"
#include "avfoundation/DecodingMediaSource.h"
#include "avfoundation/HTTPByteSource.h"
#include "avfoundation/ResourceLoaderByteSource.h"
#include "avfoundation/ScriptedMedia.h"

namespace AVFoundation {

std::shared_ptr<MediaSource> MediaSourceFactory::make(const std::shared_ptr<AVAsset>& asset,
                                                      Foundation::NSError& error) {
    auto urlAsset = std::dynamic_pointer_cast<AVURLAsset>(asset);
    if (!urlAsset) {
        error = {AVFoundationErrorDomain, AVErrorContentIsUnavailable, "The asset has no media to load"};
        return nullptr;
    }
    const Foundation::URL& url = urlAsset->url();
    const std::string scheme = url.scheme().value_or("");
    if (scheme == "scripted") {
        // The whole URL string is the key, so it must equal the one given to registerURL(). The
        // source gets its own copy of the script.
        if (auto media = ScriptedMedia::lookup(url.absoluteString()))
            return std::make_shared<ScriptedMediaSource>(*media);
        error = {AVFoundationErrorDomain, AVErrorContentIsUnavailable, "No scripted media at this URL"};
        return nullptr;
    }
    if (url.isFileURL())
        return DecodingMediaSource::forFile(url.path());
    if (scheme == "ipod-library") {
        error = {AVFoundationErrorDomain, AVErrorContentIsUnavailable, "The device library is not available"};
        return nullptr;
    }
    if (scheme == "http" || scheme == "https") {
        auto bytes = std::make_shared<HTTPByteSource>(url);
        auto source = DecodingMediaSource::forBytes(bytes, false);
        std::weak_ptr<DecodingMediaSource> weak = source;
        // Started only after the decoding source exists, since both callbacks report to it. They
        // hold it weakly: a strong pointer would keep the source alive for as long as the byte
        // source keeps its callbacks. Once the source is gone, a late report is dropped.
        bytes->start(
            [weak](double start, double end, bool complete) {
                if (auto s = weak.lock())
                    s->reportLoaded(start, end, complete);
            },
            [weak](const Foundation::NSError& error) {
                if (auto s = weak.lock())
                    s->reportFailure(error);
            });
        return source;
    }
    if (urlAsset->resourceLoader()->delegate()) {
        auto bytes = std::make_shared<ResourceLoaderByteSource>(urlAsset->resourceLoader(), url);
        return DecodingMediaSource::forBytes(bytes, true);
    }
    error = {AVFoundationErrorDomain, AVErrorContentIsUnavailable, "The URL's scheme cannot be played"};
    return nullptr;
}

}  // namespace AVFoundation
