/*
 * Turns a type's runtime name into its bare class name and caches the result per type, so that
 * each is demangled once.
 */
#include "foundation/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace Foundation {

namespace {

std::string demangled(const std::type_info& type) {
    int status = -1;
    // The demangler returns a malloc'ed buffer, hence std::free; if it fails, the raw name is
    // used.
    std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    std::string name = (status == 0 && text) ? std::string(text.get()) : std::string(type.name());
    // Cut at the last scope separator outside template arguments.
    int depth = 0;
    // For "N::Box<M::T>" start becomes 3; the "::" inside the angle brackets is at depth 1 and is
    // skipped, giving "Box<M::T>".
    size_t start = 0;
    for (size_t i = 0; i < name.size(); ++i)
        if (name[i] == '<')
            ++depth;
        else if (name[i] == '>')
            --depth;
        else if (depth == 0 && name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':')
            start = i + 2;
    return name.substr(start);
}

}  // namespace

const std::string& bareTypeName(const std::type_info& type) {
    static std::mutex lock;
    static std::unordered_map<std::type_index, std::string> names;
    std::lock_guard<std::mutex> held(lock);
    auto found = names.find(type);
    if (found == names.end())
        found = names.emplace(type, demangled(type)).first;
    // The reference stays valid after unlocking: an unordered_map does not move its elements on
    // rehash, and none is erased.
    return found->second;
}

}  // namespace Foundation
