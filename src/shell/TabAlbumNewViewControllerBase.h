#pragma once
// The new-albums page of the main pager: it takes the home entity and the album-page entity. A page is a view
// controller beside this base (the pager shows it); an empty factory slot gives a plain page, which shows
// nothing.

#include "shell/OnloadDataFinishProtocol.h"

namespace lvt {

class TabAlbumNewViewControllerBase : public virtual OnloadDataFinishProtocol {};

}  // namespace lvt
