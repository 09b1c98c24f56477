/*
 * Runs a class's register function when its name has no nib builder yet.
 */
#include "shell/InterfaceFiles.h"

#include "uikit/UINib.h"

namespace lvt {

void InterfaceFiles::registerIfMissing(const std::string& name, void (*registerFile)()) {
    if (!UIKit::UINib::hasBuilder(name))
        registerFile();
}

}  // namespace lvt
