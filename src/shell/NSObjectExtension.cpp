#include "shell/NSObjectExtension.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace lvt {

// Cuts after whichever separator ends later. In "A.B::C" the dot gives start 2 and the colons give
// 5, so "C" is left; without a separator the whole name is returned.
std::string NSObjectExtension::classNameText(std::string_view qualifiedName) {
    const std::size_t dot = qualifiedName.rfind('.');
    const std::size_t colons = qualifiedName.rfind("::");
    std::size_t start = 0;
    if (dot != std::string_view::npos)
        start = dot + 1;
    if (colons != std::string_view::npos && colons + 2 > start)
        start = colons + 2;
    return std::string(qualifiedName.substr(start));
}

std::string NSObjectExtension::classNameText(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its buffer with malloc, hence the release with free. If it fails,
    // the raw type name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return classNameText(std::string_view(status == 0 && demangled ? demangled.get() : type.name()));
}

}  // namespace lvt
