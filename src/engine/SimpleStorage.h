#pragma once
// A storage helper of the playback engine that keeps nothing yet; nothing creates it.

namespace lvt {

class SimpleStorage {};

}  // namespace lvt
