#pragma once
// The 23 text columns that the offline-song and history tables store for a song, each the field of
// `SongEntity` of the same name, and the reading of those columns from a result row by their names.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "database/TableSchema.h"
#include "service/model/SongEntity.h"

struct sqlite3_stmt;

namespace SQLite {
class Statement;
}

namespace lvt {

struct SongTextField {
    const char* column;
    std::string SongEntity::*member;
};

class SongRowFields {
  public:
    static constexpr std::size_t count = 23;
    // In the order of the offline-song table.
    static const std::array<SongTextField, count>& textFields();
    // The same as TEXT columns of a table.
    static std::vector<TableColumn> textColumns();
    // "p.catId, p.musicId, …" (without a prefix: the bare quoted names).
    static std::string selectList(const std::string& prefix = "");

    // Copies every result column named like a text field into that field; other columns are left to
    // the caller. Built on the first row of a query and reused for the next rows.
    class Reader {
      public:
        void read(SQLite::Statement& row, SongEntity& song);
        // The same from a bare statement.
        void read(sqlite3_stmt* row, SongEntity& song);

      private:
        void find(int columnCount, const std::function<const char*(int)>& nameOf);

        std::vector<std::pair<int, std::string SongEntity::*>> columns_;
        bool ready_ = false;
    };
};

}  // namespace lvt
