/*
 * Ties each text column's name to the `SongEntity` member that holds it, in one list that the
 * table columns, the SELECT list and the reader are all derived from. A Reader matches the
 * result's column names against that list on its first row, keeps the pairs of position and
 * member, and copies by those pairs from then on.
 */
#include "database/SongRowFields.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <strings.h>

namespace lvt {

const std::array<SongTextField, SongRowFields::count>& SongRowFields::textFields() {
    // `count` has to change with this list: more entries than it do not compile, and fewer leave
    // entries with a null column name, which the loops over the list would then use. The order
    // here is the order of textColumns() and selectList().
    static const std::array<SongTextField, count> fields{{
        {"catId", &SongEntity::catId},
        {"musicId", &SongEntity::musicId},
        {"musicTitle", &SongEntity::musicTitle},
        {"musicTitleUrl", &SongEntity::musicTitleUrl},
        {"musicAlbum", &SongEntity::musicAlbum},
        {"musicArtist", &SongEntity::musicArtist},
        {"musicComposer", &SongEntity::musicComposer},
        {"musicBitrate", &SongEntity::musicBitrate},
        {"musicLyric", &SongEntity::musicLyric},
        {"localUrl", &SongEntity::localUrl},
        {"fullUrl", &SongEntity::fullUrl},
        {"musicListen", &SongEntity::musicListen},
        {"musicDownloads", &SongEntity::musicDownloads},
        {"coverImg", &SongEntity::coverImg},
        {"previewUrl", &SongEntity::previewUrl},
        {"musicImg", &SongEntity::musicImg},
        {"musicLength", &SongEntity::musicLength},
        {"thumbnailUrl", &SongEntity::thumbnailUrl},
        {"thumbnail", &SongEntity::thumbnail},
        {"videoThumbnail", &SongEntity::videoThumbnail},
        {"videoPreview", &SongEntity::videoPreview},
        {"previewImg", &SongEntity::previewImg},
        {"localImg", &SongEntity::localImg},
    }};
    return fields;
}

std::vector<TableColumn> SongRowFields::textColumns() {
    std::vector<TableColumn> columns;
    for (const SongTextField& field : textFields())
        columns.push_back({field.column, "TEXT"});
    return columns;
}

std::string SongRowFields::selectList(const std::string& prefix) {
    std::string text;
    for (const SongTextField& field : textFields()) {
        if (!text.empty())
            text += ", ";
        // The prefix stands outside the quotes and brings its own dot: "p." gives p."catId",
        // p."musicId" and so on.
        text += prefix + "\"" + field.column + "\"";
    }
    return text;
}

// `nameOf` hides which kind of statement is asked, so both read() methods share this search. If
// two result columns have the same name both are kept, and the later one wins when a row is
// copied.
void SongRowFields::Reader::find(int columnCount, const std::function<const char*(int)>& nameOf) {
    for (int i = 0; i < columnCount; ++i) {
        const char* name = nameOf(i);
        for (const SongTextField& field : textFields()) {
            // Names of columns are the same column in any case of their ASCII letters.
            if (name && ::strcasecmp(name, field.column) == 0) {
                columns_.emplace_back(i, field.member);
                break;
            }
        }
    }
    // Set even when no column matched, so that the search is not repeated on each row.
    ready_ = true;
}

// The positions belong to the query whose row came first; another query with other columns needs a
// new Reader.
void SongRowFields::Reader::read(SQLite::Statement& row, SongEntity& song) {
    if (!ready_)
        find(row.getColumnCount(), [&row](int i) { return row.getColumnName(i); });
    for (const auto& [index, member] : columns_)
        song.*member = row.getColumn(index).getString();
}

void SongRowFields::Reader::read(sqlite3_stmt* row, SongEntity& song) {
    if (!ready_)
        find(sqlite3_column_count(row), [row](int i) { return sqlite3_column_name(row, i); });
    for (const auto& [index, member] : columns_) {
        // The text is fetched before its byte count, so that the count is that of the text form.
        // Using the count keeps a text with a zero byte inside whole. A NULL column clears the
        // field instead of leaving the value of before.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, index));
        song.*member = text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(row, index)))
                            : std::string();
    }
}

}  // namespace lvt
