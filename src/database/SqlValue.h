#pragma once
// A value a statement of the local library binds: a whole number or a text. Kept apart from the
// connection, so that what only holds values (the changes kept beside the library) needs no more.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace lvt {

using SqlValue = std::variant<int64_t, std::string>;
using SqlValues = std::vector<SqlValue>;

}  // namespace lvt
