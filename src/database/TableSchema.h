#pragma once
// The column list of one table of the local library: its CREATE statement and the two lists that the
// column migration reads. The first column is always the row key `id`.

#include <string>
#include <vector>

namespace lvt {

struct TableColumn {
    std::string name;
    std::string type;  // "INTEGER" or "TEXT"
};

class TableSchema {
  public:
    TableSchema(std::string table, std::vector<TableColumn> columns);

    const std::string& table() const { return table_; }
    const std::vector<TableColumn>& columns() const { return columns_; }

    // The names, and the type of each name at the same position.
    std::vector<std::string> columnArr() const;
    std::vector<std::string> columnTypeArr() const;

    // CREATE TABLE IF NOT EXISTS with `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL and every other
    // column NOT NULL, in order.
    std::string createStatement() const;
    // "col1", "col2", ... of every column but `id`, and as many "?" placeholders.
    std::string valueColumns() const;
    std::string placeholders() const;

  private:
    std::string table_;
    std::vector<TableColumn> columns_;
};

}  // namespace lvt
