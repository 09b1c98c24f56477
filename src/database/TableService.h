#pragma once
// The base of a table service of the local library: the names and types of its table's columns, as its
// schema lists them.

#include <string>
#include <vector>

#include "database/TableSchema.h"

namespace lvt {

class TableService {
  public:
    virtual ~TableService() = default;

    const std::vector<std::string> columnArr;
    const std::vector<std::string> columnTypeArr;

  protected:
    explicit TableService(const TableSchema& schema);
};

}  // namespace lvt
