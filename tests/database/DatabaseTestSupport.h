#pragma once
// A small fixture for the local library's tests: a registered default artwork, a song builder, and a
// second, raw connection to the database file for looking at what the services wrote.

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "database/ConstantsImages.h"
#include "database/DatabaseConnection.h"
#include "database/LibraryListener.h"
#include "database/ServiceImages.h"
#include "database/WriteAheadLog.h"
#include "foundation/FileManager.h"
#include "foundation/ProcessReset.h"
#include "service/model/SongEntity.h"
#include "uikit/UIImage.h"

namespace lvt::testing {

// The bitmap of a record's local cover, read as a view draws it (whole); none without one.
inline std::shared_ptr<CoreGraphics::CGImage> coverBitmap(const SongEntity& song) {
    const auto image = ServiceImages::cover(song, std::nullopt);
    return image ? image->cgImage() : nullptr;
}

// The library's page size.
inline constexpr std::size_t kPage = 4096;

// A file's bytes, as they are on the disk.
inline std::string bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes `bytes` over the file at `file` from its byte `at`.
inline void overwrite(const std::filesystem::path& file, std::size_t at, const std::string& bytes) {
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(static_cast<std::streamoff>(at));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs `sql` on `db`, failing the test where it fails.
inline void exec(sqlite3* db, const std::string& sql) {
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sql << ": " << sqlite3_errmsg(db);
}

// A frame of the library's write-ahead log: where it begins in the log, and whether it ends a commit.
inline constexpr std::size_t kFrameSize = WriteAheadLog::kFrameHeaderSize + kPage;
struct Frame {
    std::size_t at;
    bool commits;
};

// The frames of the log at `log`, in order.
inline std::vector<Frame> framesOf(const std::filesystem::path& log) {
    const std::string bytes = bytesOf(log);
    std::vector<Frame> frames;
    for (std::size_t at = WriteAheadLog::kHeaderSize; at + kFrameSize <= bytes.size(); at += kFrameSize)
        frames.push_back({at, bytes.compare(at + 4, 4, std::string(4, '\0')) != 0});
    return frames;
}

// The frames of the log at `log` that end a commit, in order.
inline std::vector<Frame> commitFramesOf(const std::filesystem::path& log) {
    std::vector<Frame> frames = framesOf(log);
    std::erase_if(frames, [](const Frame& frame) { return !frame.commits; });
    return frames;
}

// The frames of the log's last commit, in order.
inline std::vector<Frame> lastCommitOf(const std::filesystem::path& log) {
    std::vector<Frame> frames = framesOf(log);
    auto end = std::find_if(frames.rbegin() + 1, frames.rend(), [](const Frame& f) { return f.commits; });
    return {end.base(), frames.end()};
}

// The row of `table` whose `key` column reads `value`, damaged as a quick check finds it: its `column`
// reads nothing although the table never holds nothing; `cutShort`, its record ends before that column.
// (Its list of columns is loosened for the write, then put back as it was; what the write frees is zeroed.)
inline void spoilRecord(const std::filesystem::path& file, const std::string& table, const std::string& key,
                        const std::string& value, const std::string& column, bool cutShort) {
    SQLite::Database db(file.string(), SQLite::OPEN_READWRITE);
    db.exec("PRAGMA secure_delete = ON");
    const int64_t id =
        db.execAndGet("SELECT rowid FROM \"" + table + "\" WHERE \"" + key + "\" = '" + value + "'")
            .getInt64();
    const std::string sql =
        db.execAndGet("SELECT sql FROM sqlite_master WHERE name = '" + table + "'").getString();
    const std::string declared = "\"" + column + "\" TEXT NOT NULL";
    const auto at = sql.find(declared);
    ASSERT_NE(at, std::string::npos) << sql;
    const std::string loose =
        cutShort ? sql.substr(0, at - 2) + ")"
                 : sql.substr(0, at) + "\"" + column + "\" TEXT" + sql.substr(at + declared.size());
    int version = db.execAndGet("PRAGMA schema_version").getInt();
    const auto setSchema = [&](const std::string& text) {
        db.exec("PRAGMA writable_schema = ON");
        SQLite::Statement update(db, "UPDATE sqlite_master SET sql = ? WHERE name = ?");
        update.bind(1, text);
        update.bind(2, table);
        update.exec();
        db.exec("PRAGMA writable_schema = OFF");
        db.exec("PRAGMA schema_version = " + std::to_string(++version));
    };
    setSchema(loose);
    db.exec(cutShort ? "UPDATE \"" + table + "\" SET rowid = rowid WHERE rowid = " + std::to_string(id)
                     : "UPDATE \"" + table + "\" SET \"" + column +
                           "\" = NULL WHERE rowid = " + std::to_string(id));
    setSchema(sql);
}

struct ColumnInfo {
    std::string name;
    std::string type;
    bool notNull = false;
    std::string defaultValue;
    bool operator==(const ColumnInfo&) const = default;
};

// The library's listener for a test: what it was told, in order ("started afresh <path>", "not taken back
// <path>", "found damaged <path>", "waits for the lock <path>", "opened after the lock <path>", "full
// <path>", "in memory only <path>", "opened with room <path>", "held at the end, kept" or "…, lost", "not
// written", "kept changes unreadable <path> <count>").
class ToldListener : public LibraryListener {
  public:
    // A listener registered with the library for the test.
    static std::shared_ptr<ToldListener> registered() {
        auto listener = std::make_shared<ToldListener>();
        DatabaseConnection::setListener(listener);
        return listener;
    }
    void libraryStartedAfresh(const std::filesystem::path& damagedCopy) override {
        told.push_back("started afresh " + damagedCopy.string());
    }
    void libraryNotTakenBack(const std::filesystem::path& damagedFile) override {
        told.push_back("not taken back " + damagedFile.string());
    }
    void libraryFoundDamaged(const std::filesystem::path& library) override {
        told.push_back("found damaged " + library.string());
    }
    void libraryWaitsForLock(const std::filesystem::path& library) override {
        told.push_back("waits for the lock " + library.string());
    }
    void libraryOpenedAfterLock(const std::filesystem::path& library) override {
        told.push_back("opened after the lock " + library.string());
    }
    void libraryFull(const std::filesystem::path& library) override {
        told.push_back("full " + library.string());
    }
    void libraryChangesInMemoryOnly(const std::filesystem::path& library) override {
        told.push_back("in memory only " + library.string());
    }
    void libraryOpenedWithRoom(const std::filesystem::path& library) override {
        told.push_back("opened with room " + library.string());
    }
    void libraryChangesHeldAtEnd(const std::vector<LibraryChange::Kind>& kinds,
                                 bool keptForNextStart) override {
        told.push_back(keptForNextStart ? "held at the end, kept" : "held at the end, lost");
        notWritten.push_back(kinds);
    }
    void libraryChangesNotWritten(const std::vector<LibraryChange::Kind>& kinds) override {
        told.push_back("not written");
        notWritten.push_back(kinds);
    }
    void libraryKeptChangesUnreadable(const std::filesystem::path& keptAside, std::size_t changes) override {
        told.push_back("kept changes unreadable " + keptAside.string() + " " + std::to_string(changes));
    }
    std::vector<std::string> told;
    // The kinds of the changes told as never written (or held at the end), each telling apart.
    std::vector<std::vector<LibraryChange::Kind>> notWritten;
};

class DatabaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        defaultImage = UIKit::UIImage::filled({4, 4}, UIKit::UIColor(0, 0, 0, 1));
        UIKit::UIImage::registerNamed(ConstantsImages::defaultSongImageName, defaultImage);
        defaultBitmap = defaultImage->cgImage();
    }

    static std::filesystem::path documents() {
        return Foundation::FileManager::defaultManager().documentsDirectory();
    }
    static std::filesystem::path databaseFile() { return documents() / DatabaseConnection::databaseFileName; }

    // A raw connection to the file, for setting up old files and reading back rows.
    static SQLite::Database raw() {
        return SQLite::Database(databaseFile().string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    }

    static std::vector<ColumnInfo> columnsOf(const std::string& table) {
        SQLite::Database db = raw();
        SQLite::Statement pragma(db, "PRAGMA table_info('" + table + "')");
        std::vector<ColumnInfo> columns;
        while (pragma.executeStep()) {
            columns.push_back({pragma.getColumn(1).getString(), pragma.getColumn(2).getString(),
                               pragma.getColumn(3).getInt() == 1,
                               pragma.getColumn(4).isNull() ? "" : pragma.getColumn(4).getString()});
        }
        return columns;
    }

    static std::vector<std::string> texts(const std::string& sql) {
        SQLite::Database db = raw();
        SQLite::Statement query(db, sql);
        std::vector<std::string> values;
        while (query.executeStep()) {
            values.push_back(query.getColumn(0).getString());
        }
        return values;
    }

    static int64_t count(const std::string& table) {
        SQLite::Database db = raw();
        return db.execAndGet("SELECT count(*) FROM \"" + table + "\"").getInt64();
    }

    static SongEntity song(const std::string& title, const std::string& artist = "Ca sĩ",
                           const std::string& catId = "2", const std::string& album = "") {
        SongEntity song;
        song.musicTitle = title;
        song.musicArtist = artist;
        song.catId = catId;
        song.musicAlbum = album;
        song.musicId = "100";
        song.musicBitrate = "320";
        return song;
    }

    static void writeFile(const std::filesystem::path& path, const std::string& bytes) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> result;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) {
                end = text.size();
            }
            result.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return result;
    }

    template <class List, class Member>
    static std::vector<std::string> field(const List& list, Member member) {
        std::vector<std::string> values;
        for (const auto& item : list) {
            values.push_back((*item).*member);
        }
        return values;
    }

    std::shared_ptr<UIKit::UIImage> defaultImage;
    // The default image's bitmap, as the records hold it.
    std::shared_ptr<CoreGraphics::CGImage> defaultBitmap;
};

}  // namespace lvt::testing
