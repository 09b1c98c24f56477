#pragma once
// The one lazily created instance of a class of the local library, kept for the rest of the run. Tests
// drop it between cases through the process reset, so each case starts on its own database.

#include <memory>
#include <string>

#include "foundation/ProcessReset.h"

namespace lvt {

template <class T>
class SharedInstance {
  public:
    // The instance, created on first use; `name` identifies its reset (a name is made only then: every
    // statement of the library asks for its connection here).
    static std::shared_ptr<T> get(const char* name) {
        if (!slot()) {
            Foundation::ProcessReset::add(name, [] { slot().reset(); });
            slot() = std::shared_ptr<T>(new T());
        }
        return slot();
    }

    // The instance when it has been created, else none (nothing is created).
    static std::shared_ptr<T> existing() { return slot(); }

  private:
    static std::shared_ptr<T>& slot() {
        static std::shared_ptr<T> instance;
        return instance;
    }
};

}  // namespace lvt
