#pragma once
// Reads the QR codes in a camera frame (zbar): each code's text, as read, and its bounds in the frame's
// unit square. A frame without a readable code gives nothing.

#include <string>
#include <vector>

#include "avfoundation/AVCaptureDevice.h"
#include "coregraphics/CGGeometry.h"

namespace AVFoundation {

struct ReadCode {
    std::string text;
    CoreGraphics::CGRect bounds;
};

class QRCodeReader {
  public:
    static std::vector<ReadCode> read(const CameraFrame& frame);
};

}  // namespace AVFoundation
