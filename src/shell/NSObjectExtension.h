#pragma once
// The bare name of a class: interface files and reusable cells are found under it.

#include <string>
#include <string_view>
#include <typeinfo>

namespace lvt {

struct NSObjectExtension {
    // The last component of a qualified class name ("Module.Cell" or "lvt::Cell" give "Cell").
    static std::string classNameText(std::string_view qualifiedName);
    // The bare name of a type, e.g. "SongTypeOneTableViewCell" for lvt::SongTypeOneTableViewCell.
    static std::string classNameText(const std::type_info& type);
    template <class T>
    static std::string classNameText() {
        return classNameText(typeid(T));
    }
};

}  // namespace lvt
