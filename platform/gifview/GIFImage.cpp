/*
 * Decodes GIF bytes with giflib and composes each frame onto one RGBA canvas of the screen size.
 * fromData() checks the size limits, lets giflib read the whole file, then for each frame draws
 * the pixels, stores the picture and its delay, and applies the disposal that prepares the canvas
 * for the next frame. Frames and delays are added together, so equal indexes belong together.
 * named() finds a bundled file and hands its bytes to fromData().
 */
#include "gifview/GIFImage.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "foundation/Bundle.h"
#include "foundation/FileManager.h"

namespace GIFView {

namespace {

constexpr std::size_t kMaxDecodedBytes = 256u << 20;

struct Reader {
    std::string_view bytes;
    std::size_t offset = 0;
};

// Giflib's input callback. The offset never passes the end, so the subtraction cannot wrap; at the
// end of the data fewer bytes than wanted are returned, which giflib takes as a read error.
int readBytes(GifFileType* gif, GifByteType* out, int wanted) {
    auto* r = static_cast<Reader*>(gif->UserData);
    std::size_t n =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(wanted, 0)), r->bytes.size() - r->offset);
    std::memcpy(out, r->bytes.data() + r->offset, n);
    r->offset += n;
    return static_cast<int>(n);
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// Looks for an application block directly followed by its data block and takes the first match.
// The count is stored low byte first: data bytes 1, 0, 1 give 0 | (1 << 8) = 256.
std::optional<int> loopCountOf(const GifFileType& gif) {
    for (int i = 0; i < gif.ImageCount; ++i) {
        const SavedImage& image = gif.SavedImages[i];
        for (int b = 0; b + 1 < image.ExtensionBlockCount; ++b) {
            const ExtensionBlock& app = image.ExtensionBlocks[b];
            const ExtensionBlock& data = image.ExtensionBlocks[b + 1];
            if (app.Function == APPLICATION_EXT_FUNC_CODE && app.ByteCount == 11 &&
                std::memcmp(app.Bytes, "NETSCAPE2.0", 11) == 0 && data.Function == CONTINUE_EXT_FUNC_CODE &&
                data.ByteCount >= 3 && data.Bytes[0] == 1)
                return data.Bytes[1] | (data.Bytes[2] << 8);
        }
    }
    return std::nullopt;
}

}  // namespace

std::shared_ptr<GIFImage> GIFImage::fromData(std::string_view bytes, double levelOfIntegrity) {
    Reader reader{bytes};
    int error = 0;
    // The reader is declared before this handle and so outlives it; giflib keeps a pointer to it.
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, readBytes, &error));
    if (!gif)
        return nullptr;
    const int width = gif->SWidth, height = gif->SHeight;
    if (width <= 0 || height <= 0)
        return nullptr;
    // Refused before any frame is read: a few bytes may announce a screen of gigabytes.
    const std::size_t canvasBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    if (canvasBytes > kMaxDecodedBytes)
        return nullptr;
    if (DGifSlurp(gif.get()) != GIF_OK || gif->ImageCount < 1)
        return nullptr;
    // Dividing the limit avoids an overflowing product. A 1024 x 1024 screen takes 4 MiB per
    // frame, so 64 frames just fit and 65 are refused.
    if (canvasBytes > kMaxDecodedBytes / static_cast<std::size_t>(gif->ImageCount))
        return nullptr;

    auto result = std::make_shared<GIFImage>();
    result->size_ = {static_cast<double>(width), static_cast<double>(height)};
    result->fileLoopCount_ = loopCountOf(*gif);
    result->levelOfIntegrity_ = levelOfIntegrity;
    // Starts fully transparent and carries over from frame to frame, since a frame may cover only
    // part of the screen.
    std::vector<std::uint8_t> canvas(canvasBytes, 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& frame = gif->SavedImages[i];
        // These defaults stand when the frame has no graphics control block: no disposal, no delay
        // and no transparent index.
        GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        DGifSavedExtensionToGCB(gif.get(), i, &gcb);
        // A frame's own colour table takes precedence over the table of the file.
        const ColorMapObject* colours = frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
        const GifImageDesc& d = frame.ImageDesc;
        std::vector<std::uint8_t> previous;
        // The copy must be taken before drawing, as it is what the canvas returns to once this
        // frame has been shown.
        if (gcb.DisposalMode == DISPOSE_PREVIOUS)
            previous = canvas;
        if (colours && frame.RasterBits) {
            for (int y = 0; y < d.Height; ++y) {
                for (int x = 0; x < d.Width; ++x) {
                    int cx = d.Left + x, cy = d.Top + y;
                    // A frame rectangle may reach past the screen; those pixels are skipped, since
                    // writing them would leave the canvas or land in another row.
                    if (cx < 0 || cy < 0 || cx >= width || cy >= height)
                        continue;
                    int index = frame.RasterBits[static_cast<std::size_t>(y) * d.Width + x];
                    // A transparent pixel keeps what earlier frames left there. An index beyond
                    // the colour table is treated the same way, so the table is not read out of
                    // bounds.
                    if (index == gcb.TransparentColor || index >= colours->ColorCount)
                        continue;
                    const GifColorType& c = colours->Colors[index];
                    std::uint8_t* p = &canvas[(static_cast<std::size_t>(cy) * width + cx) * 4];
                    p[0] = c.Red;
                    p[1] = c.Green;
                    p[2] = c.Blue;
                    p[3] = 255;
                }
            }
        }
        // Has to come before the disposal below, which already alters the canvas for the next
        // frame.
        result->frames_.push_back(
            std::make_shared<UIKit::UIImage>(std::make_shared<CoreGraphics::CGImage>(width, height, canvas)));
        // The file counts in hundredths of a second: a delay of 1 gives 0.01 and is raised to 0.1,
        // while 2 gives 0.02 and stays.
        double delay = gcb.DelayTime / 100.0;
        result->delays_.push_back(delay < 0.02 ? 0.1 : delay);
        if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
            // Clears the frame's rectangle, clipped to the screen, to transparent and not to the
            // file's background colour.
            for (int y = std::max(0, d.Top); y < std::min(height, d.Top + d.Height); ++y)
                for (int x = std::max(0, d.Left); x < std::min(width, d.Left + d.Width); ++x)
                    std::memset(&canvas[(static_cast<std::size_t>(y) * width + x) * 4], 0, 4);
        } else if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
            canvas = std::move(previous);
        }
    }
    return result;
}

std::shared_ptr<GIFImage> GIFImage::named(const std::string& name, double levelOfIntegrity) {
    std::string stem = name, type = "gif";
    // Splits at the last dot: "a.b.gif" gives the stem "a.b" and the type "gif".
    if (auto dot = name.rfind('.'); dot != std::string::npos) {
        stem = name.substr(0, dot);
        type = name.substr(dot + 1);
    }
    auto path = Foundation::Bundle::main().pathForResource("images/" + stem, type);
    if (!path)
        return nullptr;
    auto bytes = Foundation::FileManager::defaultManager().contentsOfFile(*path);
    if (!bytes)
        return nullptr;
    auto image = fromData(*bytes, levelOfIntegrity);
    if (image)
        image->name_ = name;
    return image;
}

// Adds the delays as adjusted on decoding, so three frames with a written delay of 0 last about
// 0.3 seconds.
double GIFImage::totalDuration() const {
    double total = 0;
    for (double d : delays_)
        total += d;
    return total;
}

}  // namespace GIFView
