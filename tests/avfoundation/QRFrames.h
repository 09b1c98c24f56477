#pragma once
// Camera frames for tests: QR codes drawn with libqrencode on a white picture.

#include <qrencode.h>

#include <memory>
#include <string>
#include <vector>

#include "avfoundation/AVCaptureDevice.h"

namespace lvt::testing {

// A white frame of `width` x `height` grey levels.
inline AVFoundation::CameraFrame blankFrame(int width = 320, int height = 320) {
    return {width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height), 255)};
}

// Draws the code of `text` (8-bit data) with its top-left corner at (x, y), `scale` pixels a module.
inline void drawCode(AVFoundation::CameraFrame& frame, const std::string& text, int x, int y, int scale = 3) {
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()),
                          0, QR_ECLEVEL_M),
        &QRcode_free);
    if (!code)
        return;
    for (int row = 0; row < code->width; ++row)
        for (int col = 0; col < code->width; ++col) {
            if (!(code->data[row * code->width + col] & 1))
                continue;
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx) {
                    const int px = x + col * scale + dx;
                    const int py = y + row * scale + dy;
                    if (px >= 0 && py >= 0 && px < frame.width && py < frame.height)
                        frame.luma[static_cast<std::size_t>(py * frame.width + px)] = 0;
                }
        }
}

// A frame showing one code of `text`, large enough for its size.
inline AVFoundation::CameraFrame codeFrame(const std::string& text) {
    const int side = text.size() > 200 ? 760 : 320;
    auto frame = blankFrame(side, side);
    drawCode(frame, text, 20, 20, text.size() > 200 ? 4 : 5);
    return frame;
}

}  // namespace lvt::testing
