#pragma once
// What a tap on the chrome around a presented view does.

namespace lvt {

enum class BackgroundTapAction { noAction, dismiss, passthrough };

}  // namespace lvt
