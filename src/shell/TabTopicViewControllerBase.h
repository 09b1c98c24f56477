#pragma once
// The topics page of the main pager: it takes the topic list. A page is a view controller beside this
// base (the pager shows it); an empty factory slot gives a plain page, which shows nothing.

#include "shell/OnloadDataFinishProtocol.h"

namespace lvt {

class TabTopicViewControllerBase : public virtual OnloadDataFinishProtocol {};

}  // namespace lvt
