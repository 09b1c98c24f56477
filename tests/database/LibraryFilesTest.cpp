// Which files beside the library are its own: the library, its last good copy, a damaged copy kept aside
// and SQLite's companions of each; a file whose name merely begins as the library's is not.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "database/LibraryFiles.h"

namespace lvt::testing {
namespace {

namespace fs = std::filesystem;

// Puts each name in the library's own directory and asks both questions of it. The test creates
// none of these files, so the answers have to come from the paths alone. In the table every
// damaged copy is also a library file, but not the other way round.
TEST(LibraryFilesTest, TellsTheLibrarysFilesAndItsDamagedCopies) {
    const fs::path library = "/docs/LVT_database.sqlite3";
    struct Case {
        const char* name;
        bool libraryFile;
        bool damagedCopy;
    };
    // What follows ".damaged" decides: nothing or a number, as in "-12", makes a damaged copy;
    // "-wal" or "-3-journal" is a companion of one, so it belongs to the library without being a
    // copy; "-x" is neither, so both answers are false.
    for (const Case& c : {
             Case{"LVT_database.sqlite3", true, false},
             Case{"LVT_database.sqlite3-wal", true, false},
             Case{"LVT_database.sqlite3-shm", true, false},
             Case{"LVT_database.sqlite3.backup", true, false},
             Case{"LVT_database.sqlite3.backup-journal", true, false},
             Case{"LVT_database.sqlite3.backup-new-4242-3", true, false},
             Case{"LVT_database.sqlite3.backup-before-restore", true, false},
             Case{"LVT_database.sqlite3-restoring", true, false},
             Case{"LVT_database.sqlite3-found-damaged", true, false},
             Case{"LVT_database.sqlite3-changed-since-copy", true, false},
             Case{"LVT_database.sqlite3-kept-changes", true, false},
             Case{"LVT_database.sqlite3-copy-log-position", true, false},
             Case{"LVT_database.sqlite3.damaged", true, true},
             Case{"LVT_database.sqlite3.damaged-12", true, true},
             Case{"LVT_database.sqlite3.damaged-wal", true, false},
             Case{"LVT_database.sqlite3.damaged-3-journal", true, false},
             Case{"LVT_database.sqlite3.damaged-x", false, false},
             Case{"LVT_database.sqlite3.mp3", false, false},
             Case{"LVT_database.sqlite", false, false},
             Case{"Other.sqlite3", false, false},
         }) {
        SCOPED_TRACE(c.name);
        const fs::path file = library.parent_path() / c.name;
        EXPECT_EQ(LibraryFiles::isLibraryFile(file, library), c.libraryFile);
        EXPECT_EQ(LibraryFiles::isDamagedCopy(file, library), c.damagedCopy);
    }
    // The first copy kept aside carries no number and the second ends in "-2". Both names have the
    // forms the table above expects isDamagedCopy to recognise.
    EXPECT_EQ(LibraryFiles::damagedAside(library, 1), "/docs/LVT_database.sqlite3.damaged");
    EXPECT_EQ(LibraryFiles::damagedAside(library, 2), "/docs/LVT_database.sqlite3.damaged-2");
}

}  // namespace
}  // namespace lvt::testing
