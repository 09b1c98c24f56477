#pragma once
// The queue page of the audio player: the play queue in sections, one per song group in the order the
// groups first occur, with the playing entry marked; a tap plays the entry through the play-song flow.
// Above it, shown when the player was started from an artist, a header with the artist's name, avatar,
// cover and own songs (a list of its own, which the queue's changes leave alone). Both lists mark the
// song that plays, as it starts, pauses or fails and as play moves on.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "players/PlayerMp3PageViewController.h"
#include "service/model/ArtistProfileEntity.h"
#include "service/model/SongEntity.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UITableView.h"

namespace lvt {

class TabPlaylistMp3ViewController : public PlayerMp3PageViewController,
                                     public UIKit::UITableViewDataSource,
                                     public UIKit::UITableViewDelegate {
  public:
    using Sections = std::vector<SongList>;
    static constexpr UIKit::CGFloat kHeaderHeight = 28;

    using PlayerMp3PageViewController::PlayerMp3PageViewController;
    ~TabPlaylistMp3ViewController() override;

    std::weak_ptr<UIKit::UILabel> artistName;
    std::weak_ptr<UIKit::UIImageView> artistAvatar;
    std::weak_ptr<UIKit::UIImageView> artistCover;
    std::weak_ptr<UIKit::UITableView> playlist;
    std::weak_ptr<UIKit::UIView> artistProfileViewGroup;
    std::weak_ptr<UIKit::UITableView> tableViewPlaylist;
    // The artist shown in the header; none when there is none (an id of "0" counts as none).
    std::optional<std::string> artistId;

    void onChangeDataFinish() override { reloadPlaylist(); }
    // Regroups the player's queue and reloads the queue table.
    void reloadPlaylist();
    // Regroups the queue that plays now and reloads both lists, each scrolled to the playing song.
    void reloadAndScrollToCurrent();
    // Reloads both lists as they are (the playing song paused, failed or playing again).
    void reloadRows();
    // Shows the artist header and the artist's songs.
    void setUp(const ArtistProfileEntity& reply);
    // Whether the header shows an artist and the song of `key` is one of its songs.
    bool isArtistSong(const std::string& key) const;
    static Sections groupBySongGroup(const SongList& songs);

    long numberOfSections(UIKit::UITableView& table) override;
    long numberOfRowsInSection(UIKit::UITableView& table, long section) override;
    std::shared_ptr<UIKit::UITableViewCell> cellForRowAt(UIKit::UITableView& table,
                                                         const UIKit::IndexPath& indexPath) override;
    std::shared_ptr<UIKit::UIView> viewForHeaderInSection(UIKit::UITableView& table, long section) override;
    std::optional<UIKit::CGFloat> heightForHeaderInSection(UIKit::UITableView& table, long section) override;
    std::optional<UIKit::CGFloat> heightForFooterInSection(UIKit::UITableView& table, long section) override;
    void didSelectRowAt(UIKit::UITableView& table, const UIKit::IndexPath& indexPath) override;

    static void registerInterfaceFile();

  private:
    // The queue's sections, and the artist's songs in the header's one section.
    Sections songGroupList{SongList{}};
    Sections artistSongs_;

    // The sections `table` lists: the header's or the queue's.
    const Sections& sectionsOf(const UIKit::UITableView& table) const;
    static std::shared_ptr<SongEntity> songAt(const Sections& sections, const UIKit::IndexPath& indexPath);
    void prepare(UIKit::UITableView& table);
    // Whether the artist's song `song` is the one playing; whether the playing song stands still.
    bool isPlayingArtistSong(const SongEntity& song) const;
    bool playingStill() const;
    // The artist's list reloaded, and scrolled to the playing song when `scroll`.
    void reloadArtistSongs(bool scroll);
};

}  // namespace lvt
