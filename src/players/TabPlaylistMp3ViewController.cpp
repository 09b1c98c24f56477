/*
 * Runs two song tables of the audio player's page: the queue, grouped into titled sections, and an
 * artist's songs under a header that covers the queue once a profile arrives. Both tables share
 * this object as data source and delegate, and each callback finds its rows by asking which table
 * is calling. The queue's rows are a grouped snapshot of the player's track list, taken again on a
 * playlist reload or a scroll to the current song. A tap marks the song and hands it to the parent
 * to play, along with the artist's id if there is one.
 */
#include "players/TabPlaylistMp3ViewController.h"

#include <algorithm>
#include <map>

#include "browse/PlaylistTitleMp3SectionTableViewCell.h"
#include "imageloader/RemoteImageLoader.h"
#include "players/ArtistHeaderView.h"
#include "players/PlayerMp3ViewController.h"
#include "players/SongTypePlayListMp3TableViewCell.h"
#include "shell/Constants.h"
#include "shell/UIFontExtension.h"
#include "ui/ViewExtensions.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

namespace {

// Each name serves both as the nib's name and as the reuse identifier, so registering and
// dequeuing must use the same constant.
constexpr const char* kRowId = "SongTypePlayListMp3TableViewCell";
constexpr const char* kTitleId = "PlaylistTitleMp3SectionTableViewCell";

// The artist's picture from a web address only; the placeholder for any other address, a failed load or a
// reply that is not an image, never the picture of the artist shown before (whose load, if still on its
// way, is dropped).
void loadPicture(const std::weak_ptr<UIImageView>& target, const std::optional<std::string>& link) {
    auto url = link ? ImageLoader::imageURLFromText(*link) : std::nullopt;
    // The scheme is lowercased first so that "HTTPS" passes as well. Without a link or a readable
    // address it stays empty and fails the test below.
    std::string scheme = url ? url->scheme().value_or("") : "";
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (scheme != "http" && scheme != "https")
        url.reset();
    ImageLoader::setImage(target.lock(), url, Constants::defaultSongImage());
}

}  // namespace

TabPlaylistMp3ViewController::~TabPlaylistMp3ViewController() {
    // When a destructor runs under shared ownership, weak references to the object have already
    // expired, so this page's own entry goes along with other dead ones.
    if (auto player = playerMp3ViewController.lock())
        std::erase_if(
            player->listOnChangeDataFinishProtocol, [](const auto& entry) { return entry.expired(); });
}

// Sections come in the order in which their group first appears, and songs keep their order within
// a group: groups A, B, A give [A1, A2] and [B1]. Null songs are left out, so a row number is not
// a position in the track list.
TabPlaylistMp3ViewController::Sections TabPlaylistMp3ViewController::groupBySongGroup(const SongList& songs) {
    Sections sections;
    std::map<std::string, std::size_t> index;
    for (const auto& song : songs) {
        if (!song)
            continue;
        // The size before the push is the index the new section will get. For a group already
        // known, try_emplace changes nothing and returns the stored index.
        auto [at, added] = index.try_emplace(song->songGroup, sections.size());
        if (added)
            sections.push_back({song});
        else
            sections[at->second].push_back(song);
    }
    return sections;
}

// Must run before a table's first reload: it registers the cells that the callbacks dequeue and
// makes this page the source of the rows.
void TabPlaylistMp3ViewController::prepare(UITableView& table) {
    table.separatorStyle = UITableViewCellSeparatorStyle::none;
    table.registerNib(UINib::nibNamed(kRowId), kRowId);
    table.registerNib(UINib::nibNamed(kTitleId), kTitleId);
    auto self = selfAs<TabPlaylistMp3ViewController>();
    table.setDataSource(self);
    table.setDelegate(self);
    // The table has no grouped padding to take back: its content starts at the top.
    table.setContentInset({0, 0, 0, 0});
}

void TabPlaylistMp3ViewController::reloadPlaylist() {
    auto player = playerMp3ViewController.lock();
    if (!player || !player->songListenEntity)
        return;
    // The table outlet is set while the view is built, so the view has to be loaded before the
    // outlet is locked below.
    loadViewIfNeeded();
    songGroupList = groupBySongGroup(player->track_list);
    if (auto table = tableViewPlaylist.lock()) {
        prepare(*table);
        table->reloadData();
    }
}

void TabPlaylistMp3ViewController::reloadAndScrollToCurrent() {
    auto table = tableViewPlaylist.lock();
    if (!table)
        return;
    // The rows are the queue that plays now, which the last reply may have replaced.
    if (auto player = playerMp3ViewController.lock())
        songGroupList = groupBySongGroup(player->track_list);
    // The table must know the new rows before it is asked to scroll to one of them.
    table->reloadData();
    for (std::size_t section = 0; section < songGroupList.size(); ++section) {
        const auto& songs = songGroupList[section];
        auto playing = std::find_if(songs.begin(), songs.end(), [](const auto& s) { return s && s->isPlay; });
        if (playing == songs.end())
            continue;
        const auto row = static_cast<long>(playing - songs.begin());
        // The first row goes to the top with its section's title; any other row to the middle.
        if (section == 0 && row == 0)
            table->setContentOffset({0, -table->contentInset().top}, false);
        else
            table->scrollToRow(IndexPath::forRow(row, static_cast<long>(section)),
                               UITableViewScrollPosition::middle, false);
    }
    reloadArtistSongs(true);
}

// Redraws both tables from the rows already held, without regrouping the queue or moving the
// scroll position, for changes that only affect how rows look.
void TabPlaylistMp3ViewController::reloadRows() {
    if (auto table = tableViewPlaylist.lock())
        table->reloadData();
    reloadArtistSongs(false);
}

bool TabPlaylistMp3ViewController::isPlayingArtistSong(const SongEntity& song) const {
    auto player = playerMp3ViewController.lock();
    // The conditional yields a shared pointer of its own, which the reference keeps alive to the
    // end of the method; without a player it is null.
    const auto& listen = player ? player->songListenEntity : nullptr;
    const auto current = listen && listen->data ? listen->data->music : nullptr;
    if (!artistId || !current)
        return false;
    const std::string key = current->keyId();
    // Songs are matched by key because the artist's list holds its own entries, not those of the
    // queue. An empty key matches nothing, or songs without one would all show as playing.
    return !key.empty() && song.keyId() == key;
}

// "Still" means standing still: the result is true while playback is paused or not running, and
// also when there is no player.
bool TabPlaylistMp3ViewController::playingStill() const {
    auto player = playerMp3ViewController.lock();
    if (!player)
        return true;
    // As the queue's playing entry shows it; without one, as the engine plays.
    const int at = player->indexPlaying;
    // The index is checked against the list before use, as it may be negative or past the end. An
    // entry not flagged as playing is not trusted for the pause state, and the engine is asked
    // instead.
    if (at >= 0 && static_cast<std::size_t>(at) < player->track_list.size()) {
        const auto& entry = player->track_list[static_cast<std::size_t>(at)];
        if (entry && entry->isPlay)
            return entry->isPause;
    }
    return !player->playerAudio->state().is(AudioPlayerState::Kind::playing);
}

void TabPlaylistMp3ViewController::reloadArtistSongs(bool scroll) {
    auto table = playlist.lock();
    // Before the first profile with data there is no section at all, and front() below needs one.
    if (!table || artistSongs_.empty())
        return;
    table->reloadData();
    if (!scroll)
        return;
    const auto& songs = artistSongs_.front();
    auto playing = std::find_if(songs.begin(), songs.end(),
                                [&](const auto& song) { return song && isPlayingArtistSong(*song); });
    // The artist's songs form a single section, so the position in the list is the row and the
    // section is 0.
    if (playing != songs.end())
        table->scrollToRow(IndexPath::forRow(static_cast<long>(playing - songs.begin()), 0),
                           UITableViewScrollPosition::middle, false);
}

void TabPlaylistMp3ViewController::setUp(const ArtistProfileEntity& reply) {
    // The outlets used from here on exist only once the view is built.
    loadViewIfNeeded();
    if (auto group = artistProfileViewGroup.lock())
        group->setHidden(false);
    const auto& data = reply.data;
    if (!data || !data->profile) {
        // Without an id, no song counts as the artist's until a later reply brings a profile.
        artistId.reset();
        return;
    }
    const auto& profile = *data->profile;
    // An artist without an id is no artist: a later tap plays the tapped song.
    if (profile.id == 0)
        artistId.reset();
    else
        artistId = std::to_string(profile.id);
    if (auto name = artistName.lock())
        name->setText(profile.nickName);
    loadPicture(artistAvatar, profile.avatar);
    loadPicture(artistCover, profile.cover);
    // A reply without a playlist gives an empty list, which still makes one section: the table
    // then shows its header and no rows.
    SongList songs = data->playlist && data->playlist->data ? *data->playlist->data : SongList{};
    artistSongs_ = {std::move(songs)};
    if (auto table = playlist.lock()) {
        prepare(*table);
        table->reloadData();
    }
}

// Tells whether a song with this key is in the artist's list; false as long as no artist id is
// set.
bool TabPlaylistMp3ViewController::isArtistSong(const std::string& key) const {
    if (!artistId || artistSongs_.empty())
        return false;
    const auto& songs = artistSongs_.front();
    return std::any_of(songs.begin(), songs.end(),
                       [&](const auto& song) { return song && song->keyId() == key; });
}

const TabPlaylistMp3ViewController::Sections& TabPlaylistMp3ViewController::sectionsOf(
    const UITableView& table) const {
    // Tables are told apart by address. Any table other than the artist's gets the queue's
    // sections, also when the artist's table is gone, since a null pointer never equals a real
    // table's address.
    return &table == playlist.lock().get() ? artistSongs_ : songGroupList;
}

std::shared_ptr<SongEntity> TabPlaylistMp3ViewController::songAt(const Sections& sections,
                                                                 const IndexPath& indexPath) {
    // Indexes are compared as signed numbers before the casts, because a negative one cast to
    // size_t would become huge. Null is returned outside the sections or rows, and also for a null
    // entry, which the artist's list may hold, so callers must check.
    if (indexPath.section < 0 || indexPath.section >= static_cast<long>(sections.size()))
        return nullptr;
    const auto& songs = sections[static_cast<std::size_t>(indexPath.section)];
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(songs.size()))
        return nullptr;
    return songs[static_cast<std::size_t>(indexPath.row)];
}

long TabPlaylistMp3ViewController::numberOfSections(UITableView& table) {
    return static_cast<long>(sectionsOf(table).size());
}

long TabPlaylistMp3ViewController::numberOfRowsInSection(UITableView& table, long section) {
    const auto& sections = sectionsOf(table);
    if (section < 0 || section >= static_cast<long>(sections.size()))
        return 0;
    return static_cast<long>(sections[static_cast<std::size_t>(section)].size());
}

std::shared_ptr<UITableViewCell> TabPlaylistMp3ViewController::cellForRowAt(UITableView& table,
                                                                            const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SongTypePlayListMp3TableViewCell>(
        table.dequeueReusableCell(kRowId, indexPath));
    // A cell of another type cannot be configured, so an empty one stands in for it and the table
    // still gets a cell.
    if (!cell)
        return make<UITableViewCell>();
    auto song = songAt(sectionsOf(table), indexPath);
    // The artist's songs are marked by the song that plays: the queue's flags are its own entries'.
    if (&table == playlist.lock().get()) {
        const bool playing = song && isPlayingArtistSong(*song);
        // The pause state is looked up only for the row that plays; the other rows pass false.
        cell->configure(song, playing, playing && playingStill());
    } else {
        cell->configure(song);
    }
    return cell;
}

std::shared_ptr<UIView> TabPlaylistMp3ViewController::viewForHeaderInSection(UITableView& table,
                                                                             long section) {
    auto header =
        std::dynamic_pointer_cast<PlaylistTitleMp3SectionTableViewCell>(table.dequeueReusableCell(kTitleId));
    if (!header)
        return nullptr;
    header->setBackgroundColor(UIColor::clear());
    header->contentView()->setBackgroundColor(UIColor::clear());
    if (auto title = header->lblPlaylistTitle.lock()) {
        // The section's first song names the group, as the songs of a queue section share it. An
        // empty section gets an empty title.
        auto first = songAt(sectionsOf(table), IndexPath::forRow(0, section));
        title->setText(first ? first->songGroup : "");
        title->setTextColor(UIColor::white());
        CGRect frame = title->frame();
        // Centres the title vertically in the header, keeping its x position and its size.
        title->setFrame(
            {frame.origin.x, (kHeaderHeight - frame.size.height) / 2, frame.size.width, frame.size.height});
    }
    return header;
}

std::optional<CGFloat> TabPlaylistMp3ViewController::heightForHeaderInSection(UITableView&, long) {
    return kHeaderHeight;
}

std::optional<CGFloat> TabPlaylistMp3ViewController::heightForFooterInSection(UITableView&, long) {
    // Practically no height, so the next section follows without a visible gap.
    return 0.00001;
}

void TabPlaylistMp3ViewController::didSelectRowAt(UITableView& table, const IndexPath& indexPath) {
    auto player = playerMp3ViewController.lock();
    // The player's current reply must be present, because its data is passed on with the song
    // below.
    if (!player || !player->songListenEntity || !player->songListenEntity->data)
        return;
    const auto& sections = sectionsOf(table);
    auto song = songAt(sections, indexPath);
    if (!song)
        return;
    // The flags are cleared first, as the tapped song is itself in this section and would
    // otherwise lose its mark again. The index needs no check here: songAt has returned a song for
    // it.
    for (const auto& other : sections[static_cast<std::size_t>(indexPath.section)])
        if (other)
            other->isPlay = false;
    song->isPlay = true;
    if (auto parent = parenViewController.lock())
        parent->playSong(song, ListentType::clickItemPlaylist, player->songListenEntity->data->_sugessgion,
                         false, false, artistId);
}

void TabPlaylistMp3ViewController::registerInterfaceFile() {
    // The row and title nibs are registered along with the page's own, since prepare() looks them
    // up by name when a table is first filled.
    SongTypePlayListMp3TableViewCell::registerInterfaceFile();
    if (!UINib::hasBuilder(kTitleId))
        PlaylistTitleMp3SectionTableViewCell::registerInterfaceFile();
    UINib::registerOwned<TabPlaylistMp3ViewController>(
        [](const std::shared_ptr<TabPlaylistMp3ViewController>& page) {
            constexpr CGFloat w = 375, h = 331;
            constexpr unsigned fill = UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight;
            auto root = make<UIView>(CGRect{0, 0, w, h});
            root->setAutoresizingMask(fill);
            root->setBackgroundColor(UIColor::clear());
            root->setClipsToBounds(true);
            auto queue = make<UITableView>(root->bounds());
            queue->setAutoresizingMask(fill);
            queue->setBackgroundColor(UIColor::clear());
            queue->setRowHeight(SongTypePlayListMp3TableViewCell::kRowHeight);

            // The artist header over the queue: cover, avatar and name, then the artist's songs.
            auto group = make<UIView>(root->bounds());
            group->setAutoresizingMask(fill);
            group->setBackgroundColor(UIColor::fromRGB(0x2C2C2C));
            group->setHidden(true);
            auto header = ArtistHeaderView::build(*group, *group, w, h);
            // The group is added after the queue and so lies over it. It starts hidden, and
            // setUp() shows it when an artist's reply comes.
            root->addSubview(queue);
            root->addSubview(group);
            if (page) {
                page->tableViewPlaylist = queue;
                page->artistProfileViewGroup = group;
                // Connects the header's views to the page's outlets; like the two above, they are
                // set only if there is a page to own them.
                header.wire(*page);
            }
            return root;
        });
}

}  // namespace lvt
