#pragma once
// What a metadata output reports: objects of a type with bounds, and among them the machine-readable
// codes with their text. Bounds are in the camera picture's unit square (0 to 1 on both axes).

#include <optional>
#include <string>

#include "coregraphics/CGGeometry.h"

namespace AVFoundation {

using AVMetadataObjectType = std::string;
extern const AVMetadataObjectType AVMetadataObjectTypeQRCode;
extern const AVMetadataObjectType AVMetadataObjectTypeFace;

class AVMetadataObject {
  public:
    AVMetadataObject(AVMetadataObjectType type, CoreGraphics::CGRect bounds)
        : type(std::move(type)), bounds(bounds) {}
    virtual ~AVMetadataObject() = default;
    AVMetadataObjectType type;
    CoreGraphics::CGRect bounds;
};

class AVMetadataMachineReadableCodeObject : public AVMetadataObject {
  public:
    AVMetadataMachineReadableCodeObject(AVMetadataObjectType type, CoreGraphics::CGRect bounds,
                                        std::optional<std::string> stringValue)
        : AVMetadataObject(std::move(type), bounds), stringValue(std::move(stringValue)) {}
    // None when the code's content is not text.
    std::optional<std::string> stringValue;
};

}  // namespace AVFoundation
