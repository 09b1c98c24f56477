#pragma once
// The new-songs page of the main pager: it takes the home entity. A page is a view controller beside this
// base (the pager shows it); an empty factory slot gives a plain page, which shows nothing.

#include "shell/OnloadDataFinishProtocol.h"

namespace lvt {

class TabSongNewViewControllerBase : public virtual OnloadDataFinishProtocol {};

}  // namespace lvt
