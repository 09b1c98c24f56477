/*
 * Turns one table's list of columns into the SQL texts and name lists that create, index and fill
 * it. Everything walks `columns_` in its own order, so the lists and the texts line up by
 * position. The column called `id` is the exception throughout: it becomes the key in the CREATE
 * statement and is left out of what an insert names.
 */
#include "database/TableSchema.h"

namespace lvt {

TableSchema::TableSchema(std::string table, std::vector<TableColumn> columns,
                         std::vector<std::vector<std::string>> indexes)
    : table_(std::move(table)), columns_(std::move(columns)), indexes_(std::move(indexes)) {}

// Built anew on each call; position i here belongs to position i of columnTypeArr().
std::vector<std::string> TableSchema::columnArr() const {
    std::vector<std::string> names;
    for (const TableColumn& column : columns_)
        names.push_back(column.name);
    return names;
}

std::vector<std::string> TableSchema::columnTypeArr() const {
    std::vector<std::string> types;
    for (const TableColumn& column : columns_)
        types.push_back(column.type);
    return types;
}

std::string TableSchema::createStatement() const {
    std::string sql = "CREATE TABLE IF NOT EXISTS \"" + table_ + "\" (";
    bool first = true;
    for (const TableColumn& column : columns_) {
        if (!first)
            sql += ", ";
        first = false;
        sql += "\"" + column.name + "\" " + column.type;
        // SQLite accepts AUTOINCREMENT on an INTEGER primary key only, so `id` has to be declared
        // with that type.
        sql += column.name == "id" ? " PRIMARY KEY AUTOINCREMENT NOT NULL" : " NOT NULL";
    }
    return sql + ")";
}

std::vector<std::string> TableSchema::indexStatements() const {
    std::vector<std::string> statements;
    for (const std::vector<std::string>& index : indexes_) {
        // An index on a and b of table T is named "T_a_b". IF NOT EXISTS looks at the name alone,
        // so with the columns in it a changed column list makes a new index instead of being
        // passed over.
        std::string name = table_;
        std::string columns;
        for (const std::string& column : index) {
            name += "_" + column;
            columns += (columns.empty() ? "\"" : ", \"") + column + "\"";
        }
        statements.push_back("CREATE INDEX IF NOT EXISTS \"" + name + "\" ON \"" + table_ + "\" (" + columns +
                             ")");
    }
    return statements;
}

// For the columns id, a and b this gives "a", "b" in quotes, and placeholders() gives ?, ?. Both
// must skip the same columns, or an insert built from them has unequal counts.
std::string TableSchema::valueColumns() const {
    std::string text;
    for (const TableColumn& column : columns_) {
        if (column.name == "id")
            continue;
        if (!text.empty())
            text += ", ";
        text += "\"" + column.name + "\"";
    }
    return text;
}

std::string TableSchema::placeholders() const {
    std::string text;
    for (const TableColumn& column : columns_) {
        if (column.name == "id")
            continue;
        text += text.empty() ? "?" : ", ?";
    }
    return text;
}

}  // namespace lvt
