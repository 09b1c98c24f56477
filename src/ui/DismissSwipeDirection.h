#pragma once
// Which vertical swipe dismisses: with defaultDirection, a topHalf presentation is swiped up and every
// other type down.

namespace lvt {

enum class DismissSwipeDirection { defaultDirection, bottom, top };

}  // namespace lvt
