#pragma once
// The corner a view covers the screen from.

namespace lvt {

enum class Corner { topLeft, topRight, bottomLeft, bottomRight };

}  // namespace lvt
