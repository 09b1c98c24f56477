#pragma once
// The bare name of a class as written in its declaration, without namespaces or enclosing classes:
// `UIKit::UIView` gives "UIView". Views, layers and gesture recognizers report their class by it.

#include <string>
#include <typeinfo>

namespace Foundation {

const std::string& bareTypeName(const std::type_info& type);

}  // namespace Foundation
