#include "avfoundation/AVPlayerLayer.h"

namespace AVFoundation {

const AVLayerVideoGravity AVLayerVideoGravityResizeAspect = "AVLayerVideoGravityResizeAspect";
const AVLayerVideoGravity AVLayerVideoGravityResizeAspectFill = "AVLayerVideoGravityResizeAspectFill";
const AVLayerVideoGravity AVLayerVideoGravityResize = "AVLayerVideoGravityResize";

}  // namespace AVFoundation
