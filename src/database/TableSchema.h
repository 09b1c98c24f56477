#pragma once
// The column list of one table of the local library: its CREATE statement and the two lists that the
// column migration reads, and the indexes it has. The first column is always the row key `id`.

#include <string>
#include <vector>

namespace lvt {

struct TableColumn {
    std::string name;
    std::string type;  // "INTEGER" or "TEXT"
};

// An index of the table, on the columns a change looks its rows up by: no column of the table changes.
struct TableIndex {
    std::string name;
    std::vector<std::string> columns;
};

class TableSchema {
  public:
    TableSchema(std::string table, std::vector<TableColumn> columns, std::vector<TableIndex> indexes = {});

    const std::string& table() const { return table_; }
    const std::vector<TableColumn>& columns() const { return columns_; }

    // The names, and the type of each name at the same position.
    std::vector<std::string> columnArr() const;
    std::vector<std::string> columnTypeArr() const;

    // CREATE TABLE IF NOT EXISTS with `id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL and every other
    // column NOT NULL, in order.
    std::string createStatement() const;
    // CREATE INDEX IF NOT EXISTS for each of its indexes, in order (a library made before they were gets
    // them as its table is made).
    std::vector<std::string> indexStatements() const;
    // "col1", "col2", ... of every column but `id`, and as many "?" placeholders.
    std::string valueColumns() const;
    std::string placeholders() const;

  private:
    std::string table_;
    std::vector<TableColumn> columns_;
    std::vector<TableIndex> indexes_;
};

}  // namespace lvt
