/*
 * Runs one zbar scan over a frame's brightness plane and turns each QR symbol found into its text
 * and a bounding box. Scanner and image live for one call, so nothing carries over between frames.
 * A frame of unusable size, a failed scan and a scan without codes all give an empty list.
 */
#include "avfoundation/QRCodeReader.h"

#include <zbar.h>

#include <algorithm>
#include <memory>

namespace AVFoundation {

std::vector<ReadCode> QRCodeReader::read(const CameraFrame& frame) {
    std::vector<ReadCode> codes;
    const auto size = static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height);
    // zbar will read width times height bytes, so a shorter buffer is refused here. A negative
    // side makes `size` meaningless, but the first two tests catch it.
    if (frame.width <= 0 || frame.height <= 0 || frame.luma.size() < size)
        return codes;
    std::unique_ptr<zbar::zbar_image_scanner_t, decltype(&zbar::zbar_image_scanner_destroy)> scanner(
        zbar::zbar_image_scanner_create(), &zbar::zbar_image_scanner_destroy);
    // ZBAR_NONE addresses every symbology at once, so this must come before QR is enabled, or it
    // would switch QR off again.
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    // The code's bytes as they are (UTF-8 from the website), not guessed into another character set.
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_BINARY, 1);
    std::unique_ptr<zbar::zbar_image_t, decltype(&zbar::zbar_image_destroy)> image(zbar::zbar_image_create(),
                                                                                   &zbar::zbar_image_destroy);
    zbar::zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(image.get(), static_cast<unsigned>(frame.width),
                              static_cast<unsigned>(frame.height));
    // With a null cleanup handler zbar does not free the pixels; they stay the frame's and must
    // outlive `image`.
    zbar::zbar_image_set_data(image.get(), frame.luma.data(), size, nullptr);
    if (zbar::zbar_scan_image(scanner.get(), image.get()) <= 0)
        return codes;
    for (auto* symbol = zbar::zbar_image_first_symbol(image.get()); symbol;
         symbol = zbar::zbar_symbol_next(symbol)) {
        if (zbar::zbar_symbol_get_type(symbol) != zbar::ZBAR_QRCODE)
            continue;
        const char* data = zbar::zbar_symbol_get_data(symbol);
        // The explicit length keeps zero bytes inside a binary code from cutting the text short.
        std::string text(data ? data : "", zbar::zbar_symbol_get_data_length(symbol));
        const unsigned points = zbar::zbar_symbol_get_loc_size(symbol);
        // The minimums start at the far edges and the maximums at 0, so the first corner replaces
        // them.
        double minX = frame.width, minY = frame.height, maxX = 0, maxY = 0;
        // A corner the decoder places beyond the picture counts at its edge.
        for (unsigned i = 0; i < points; ++i) {
            const double x = std::clamp<double>(zbar::zbar_symbol_get_loc_x(symbol, i), 0, frame.width);
            const double y = std::clamp<double>(zbar::zbar_symbol_get_loc_y(symbol, i), 0, frame.height);
            minX = std::min(minX, x);
            minY = std::min(minY, y);
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
        }
        // In a 640 by 480 frame, corners spanning x 160 to 320 and y 120 to 240 give origin (0.25,
        // 0.25) and size 0.25 by 0.25. A symbol without corners keeps the zero rectangle but is
        // still returned.
        CoreGraphics::CGRect bounds{};
        if (points > 0)
            bounds = {minX / frame.width, minY / frame.height, (maxX - minX) / frame.width,
                      (maxY - minY) / frame.height};
        codes.push_back({std::move(text), bounds});
    }
    return codes;
}

}  // namespace AVFoundation
