/*
 * Has SQLite split and count the artist names in one recursive query, then turns each result row
 * into an offline SongEntity.
 */
#include "database/ArtistGroups.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>
#include <nlohmann/json.hpp>

#include "database/DatabaseConnection.h"
#include "foundation/Log.h"
#include "service/LibsBase.h"
#include "service/StringUtils.h"

namespace lvt {

// The ";" appended to the text ends its last name; without it instr would give 0 and `rest` would
// never shrink. "A;B, C" becomes "A;B; C;" and yields A, B and C, until `rest` is empty. A NULL
// artist stays NULL, fails rest <> '' and adds no name.
std::vector<std::shared_ptr<SongEntity>> ArtistGroups::list(const std::string& table, const char* failureText,
                                                            bool printRows) {
    // (id, name, rest): each step cuts `rest` at its first ";".
    const std::string sql =
        "WITH RECURSIVE split(id, name, rest) AS ("
        " SELECT \"id\", '', trim(replace(\"musicArtist\", ',', ';'), ' ') || ';' FROM \"" +
        table +
        "\" WHERE \"catId\" <> 1"
        " UNION ALL"
        " SELECT id, trim(substr(rest, 1, instr(rest, ';') - 1), ' '), trim(substr(rest, instr(rest, ';') + "
        "1), ' ')"
        " FROM split WHERE rest <> '')"
        " SELECT name AS \"musicArtist\", count(*) AS \"count\" FROM split WHERE name <> ''"
        " GROUP BY name ORDER BY name ASC";
    return DatabaseConnection::shared()->selectList(
        sql, {}, failureText, [&](SQLite::Statement& row) -> std::shared_ptr<SongEntity> {
            const std::string name = row.getColumn(0).getString();
            const int64_t count = row.getColumn(1).getInt64();
            if (printRows)
                Foundation::Log::debug("database", "[\"" + name + "\", " + std::to_string(count) + "]");
            // The query's trim strips only spaces, so a name of other whitespace can still arrive;
            // it is printed above but gets no entity.
            if (StringUtils::isBlank(name))
                return nullptr;
            auto artist = std::make_shared<SongEntity>();
            artist->musicImg.clear();
            artist->isOnline = false;
            artist->musicArtist = name;
            std::erase(artist->musicArtist, ';');
            artist->count = LibsBase::anyToInt(Json(count));
            return artist;
        });
}

}  // namespace lvt
