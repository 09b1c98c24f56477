#pragma once
// Process-wide stand-in state (singletons of the platform and of the system) registers a reset here
// when it is first created; tests call resetAll() between cases so that none sees another's state.

#include <functional>
#include <string>

namespace Foundation {

class ProcessReset {
  public:
    // Registers `reset` once under `name` (a later call with the same name replaces it).
    static void add(const std::string& name, std::function<void()> reset);
    // Runs every registered reset, newest first.
    static void resetAll();

    // The one `State` of the process, made at first use and put back to a fresh one by the reset
    // registered under `name`.
    template <class State>
    static State& state(const char* name) {
        static State shared = [name] {
            add(name, [] { shared = State(); });
            return State();
        }();
        return shared;
    }
};

}  // namespace Foundation
