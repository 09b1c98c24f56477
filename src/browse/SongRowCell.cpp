/*
 * Holds what song and video rows share. connect stores a built row's views and its binding,
 * configure later shows an entry through that binding, and the dot button works on the screen and
 * entry that bind kept.
 */
#include "browse/SongRowCell.h"

#include "shell/BaseViewController.h"

namespace lvt {

void SongRowCell::configure(const std::shared_ptr<BaseViewController>& screen,
                            const std::shared_ptr<SongEntity>& entry) {
    if (auto position = lblPosition.lock(); position && entry)
        position->setText(entry->position);
    bind(screen, entry, binding_);
}

void SongRowCell::bind(const std::shared_ptr<BaseViewController>& screen,
                       const std::shared_ptr<SongEntity>& entry, Binding binding) {
    // Both are stored even when the entry is null, so the dot button never acts on the row's
    // previous entry.
    baseViewController = screen;
    entity = entry;
    if (entry)
        show(*entry, binding);
}

void SongRowCell::connect(const RowViews::Row& row, Binding binding) {
    lblPosition = row.position;
    imgSong = row.cover;
    lblSongName = row.title;
    lblSingerName = row.singer;
    lblMusicBitrate = row.quality;
    lblTimer = row.timer;
    lblWatch = row.watch;
    binding_ = binding;
    row.dot->addTarget(selfAs<SongRowCell>(), &SongRowCell::btnDotTouchUpInside,
                       UIKit::UIControlEventTouchUpInside);
}

void SongRowCell::btnDotTouchUpInside(UIKit::UIButton&) {
    RowViews::showActionSheet(baseViewController, entity);
}

}  // namespace lvt
