#pragma once
// A process-wide value made at first use and put back to a fresh one whenever the process state is reset
// (as tests do between cases).

#include "foundation/ProcessReset.h"

namespace lvt {

// The one `State` of the process, reset under `name`.
template <class State>
State& processState(const char* name) {
    static State state = [name] {
        Foundation::ProcessReset::add(name, [] { state = State(); });
        return State();
    }();
    return state;
}

}  // namespace lvt
