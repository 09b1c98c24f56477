#include "database/TableSchema.h"

namespace lvt {

TableSchema::TableSchema(std::string table, std::vector<TableColumn> columns, std::vector<TableIndex> indexes)
    : table_(std::move(table)), columns_(std::move(columns)), indexes_(std::move(indexes)) {}

std::vector<std::string> TableSchema::indexStatements() const {
    std::vector<std::string> statements;
    for (const TableIndex& index : indexes_) {
        std::string sql = "CREATE INDEX IF NOT EXISTS \"" + index.name + "\" ON \"" + table_ + "\" (";
        for (std::size_t i = 0; i < index.columns.size(); ++i)
            sql += (i > 0 ? ", \"" : "\"") + index.columns[i] + "\"";
        statements.push_back(sql + ")");
    }
    return statements;
}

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
        sql += column.name == "id" ? " PRIMARY KEY AUTOINCREMENT NOT NULL" : " NOT NULL";
    }
    return sql + ")";
}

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
