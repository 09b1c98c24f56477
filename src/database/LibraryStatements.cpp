#include "database/LibraryStatements.h"

#include <vector>

#include "database/SongRowFields.h"

namespace lvt {

namespace {

std::string insertOf(const TableSchema& schema) {
    return "INSERT INTO \"" + schema.table() + "\" (" + schema.valueColumns() + ") VALUES (" +
           schema.placeholders() + ")";
}

}  // namespace

const TableSchema& LibraryStatements::historySchema() {
    static const TableSchema schema = [] {
        std::vector<TableColumn> columns{{"id", "INTEGER"}, {"song_id", "INTEGER"}};
        const std::vector<TableColumn> text = SongRowFields::textColumns();
        // The first 13 text columns, the online flag, then the other 10.
        columns.insert(columns.end(), text.begin(), text.begin() + 13);
        columns.push_back({"isOnlineSong", "INTEGER"});
        columns.insert(columns.end(), text.begin() + 13, text.end());
        // A play removes the earlier rows of its song (`historyDeleteSong`): found by title and artist,
        // never by reading the whole history.
        return TableSchema("SongHistory", columns, {{"SongHistory_song", {"musicTitle", "musicArtist"}}});
    }();
    return schema;
}

const TableSchema& LibraryStatements::offlineSongSchema() {
    static const TableSchema schema = [] {
        std::vector<TableColumn> columns{{"id", "INTEGER"}};
        const std::vector<TableColumn> text = SongRowFields::textColumns();
        columns.insert(columns.end(), text.begin(), text.end());
        return TableSchema("OfflineSong", columns);
    }();
    return schema;
}

const std::string& LibraryStatements::historyInsert() {
    static const std::string sql = insertOf(historySchema());
    return sql;
}

const std::string& LibraryStatements::offlineSongInsert() {
    static const std::string sql = insertOf(offlineSongSchema());
    return sql;
}

}  // namespace lvt
