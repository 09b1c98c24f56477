/*
 * Checks that a notice about a recovered library survives being stored and is handed out a single
 * time. keepRestored stores the damaged copy's path with what was recovered, keepTakenBack adds to
 * that pending notice, and take returns the sum and leaves nothing behind. The later steps write
 * JSON text straight under pendingKey, the place take reads from, to cover an older form and text
 * that cannot be read.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "DatabaseTestSupport.h"
#include "database/LibraryNotice.h"
#include "foundation/UserDefaults.h"

namespace lvt::testing {
namespace {

using LibraryNoticeTest = DatabaseTest;

// A notice kept at the end of one run comes back whole at the next, once; what cannot be read is no
// notice at all.
TEST_F(LibraryNoticeTest, WhatIsKeptComesBackWholeAndOnce) {
    using Loss = LibraryNotice::Loss;
    // playlistSongsLostCount is not set although playlistSongsLost is Loss::all: a loss may be
    // known without its number, and the count then reads back as 0. mayUndoLaterChanges is false
    // because a missing value reads as true, so only a stored flag can pass.
    const LibraryNotice::Recovered recovered{
        .songs = 2,
        .playlists = 1,
        .historyRows = 7,
        .playlistsLost = Loss::some,
        .playlistSongsLost = Loss::all,
        .historyLost = Loss::some,
        .playlistsLostCount = 12,
        .historyLostCount = 5,
        .playlistsNotTakenBack = {{4, "Bolero"}},
        .songsNotTakenBack = {{12, "Hồng Nhan"}, {13, ""}},
        .playlistsUnnamed = 2,
        .songsUnnamed = 1,
        .lastCopyWritten = std::chrono::system_clock::time_point(std::chrono::seconds(1797429900)),
        .latestChangesLost = true,
        .everyChangeReadUntil = std::chrono::system_clock::time_point(std::chrono::seconds(1797429000)),
        .fromCopyPastLog = {.playlists = 2, .mayUndoLaterChanges = false},
        .playlistsMissingSongs = {{"Nhạc chill", 2}},
        .songsMissingFiles = {"Lạc Trôi"},
        .filesNotListed = {"A.mp3"},
    };
    LibraryNotice::keepRestored("/dl/LVT_database.sqlite3.damaged", recovered);
    // Adds to the pending notice instead of replacing it: 2 songs and 1 more read back as 3, and
    // "B.mp3" follows "A.mp3" in filesNotListed.
    LibraryNotice::keepTakenBack(1, {"B.mp3"});

    const auto notice = LibraryNotice::take();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->damagedCopy, std::filesystem::path("/dl/LVT_database.sqlite3.damaged"));
    const auto& kept = notice->recovered;
    EXPECT_EQ(kept.songs, 3u);
    EXPECT_EQ(kept.playlists, 1u);
    EXPECT_EQ(kept.historyRows, 7u);
    EXPECT_EQ(kept.playlistsLost, Loss::some);
    EXPECT_EQ(kept.playlistSongsLost, Loss::all);
    EXPECT_EQ(kept.historyLost, Loss::some);
    EXPECT_EQ(kept.playlistsLostCount, 12u);
    EXPECT_EQ(kept.playlistSongsLostCount, 0u);
    EXPECT_EQ(kept.historyLostCount, 5u);
    EXPECT_EQ(kept.playlistsNotTakenBack, recovered.playlistsNotTakenBack);
    EXPECT_EQ(kept.songsNotTakenBack, recovered.songsNotTakenBack);
    EXPECT_EQ(kept.playlistsUnnamed, 2u);
    EXPECT_EQ(kept.songsUnnamed, 1u);
    // The times are set in whole seconds, so this equality needs storage that keeps at least
    // seconds.
    EXPECT_EQ(kept.lastCopyWritten, recovered.lastCopyWritten);
    EXPECT_TRUE(kept.latestChangesLost);
    EXPECT_EQ(kept.everyChangeReadUntil, recovered.everyChangeReadUntil);
    EXPECT_EQ(kept.fromCopyPastLog, recovered.fromCopyPastLog);
    EXPECT_EQ(kept.playlistsMissingSongs, recovered.playlistsMissingSongs);
    EXPECT_EQ(kept.songsMissingFiles, recovered.songsMissingFiles);
    EXPECT_EQ(kept.filesNotListed, (std::vector<std::string>{"A.mp3", "B.mp3"}));
    EXPECT_FALSE(LibraryNotice::take());

    // A notice kept by an older run names the rows not taken back alone, and tells no number lost.
    Foundation::UserDefaults::standard().set(
        std::string(R"({"recovered": {"songsNotTakenBack": ["Hồng Nhan"], "playlistsLost": 1}})"),
        LibraryNotice::pendingKey);
    const auto older = LibraryNotice::take();
    ASSERT_TRUE(older);
    // A bare string in place of a row becomes a Row with id 0 and that name.
    EXPECT_EQ(older->recovered.songsNotTakenBack, (std::vector<LibraryNotice::Row>{{0, "Hồng Nhan"}}));
    EXPECT_EQ(older->recovered.playlistsLost, Loss::some);
    EXPECT_EQ(older->recovered.playlistsLostCount, 0u);
    // Nor whether the copy's rows may undo later changes: they may.
    EXPECT_TRUE(older->recovered.fromCopyPastLog.mayUndoLaterChanges);

    // Three ways to be unreadable: no JSON, JSON whose top level is an array, and an object with
    // text where a number belongs. Each must give an empty result, on a second take as well.
    for (const char* text : {"not json", "[1, 2]", R"({"recovered": {"songs": "many"}})"}) {
        SCOPED_TRACE(text);
        Foundation::UserDefaults::standard().set(std::string(text), LibraryNotice::pendingKey);
        EXPECT_FALSE(LibraryNotice::take());
        EXPECT_FALSE(LibraryNotice::take());
    }
}

}  // namespace
}  // namespace lvt::testing
