#pragma once
// The column list of one table of the local library: its CREATE statement, the two lists that the
// column migration reads, and the indexes made once the columns are in place. The first column is always
// the row key `id`.

#include <string>
#include <vector>

namespace lvt {

struct TableColumn {
    std::string name;
    std::string type;  // "INTEGER" or "TEXT"
};

class TableSchema {
  public:
    // Each entry of `indexes` is the column list of one index (the first column leads).
    TableSchema(std::string table, std::vector<TableColumn> columns,
                std::vector<std::vector<std::string>> indexes = {});

    const std::string& table() const { return table_; }
    const std::vector<TableColumn>& columns() const { return columns_; }

    // The names, and the type of each name at the same position.
    std::vector<std::string> columnArr() const;
    std::vector<std::string> columnTypeArr() const;

    // CREATE TABLE IF NOT EXISTS with `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL and every other
    // column NOT NULL, in order.
    std::string createStatement() const;
    // CREATE INDEX IF NOT EXISTS of each index, named "<table>_<column>_<column>…"; a file made before an
    // index existed gains it as it is opened, its rows and columns as they are.
    std::vector<std::string> indexStatements() const;
    // "col1", "col2", ... of every column but `id`, and as many "?" placeholders.
    std::string valueColumns() const;
    std::string placeholders() const;

  private:
    std::string table_;
    std::vector<TableColumn> columns_;
    std::vector<std::vector<std::string>> indexes_;
};

}  // namespace lvt
