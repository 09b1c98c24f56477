#pragma once
// The video screen's lyric page: the composer line ("Sáng tác: " and the name, or nothing) and the
// lyric as HTML: the sung part between "[SUB]" and "[/SUB]" when there is one, else the plain part
// between "[NOSUB]" and "[/NOSUB]", else the whole text without its markers; "Chưa có lời bài hát" when
// nothing is left. A value that is no video is ignored.

#include <memory>
#include <string>
#include <vector>

#include "browse/TabBaseViewController.h"
#include "service/model/SongEntity.h"
#include "shell/OnloadDataFinishProtocol.h"
#include "uikit/UILabel.h"
#include "uikit/UIScrollView.h"

namespace lvt {

class TabLyricVideoViewController : public TabBaseViewController, public virtual OnloadDataFinishProtocol {
  public:
    static constexpr const char* kNoLyric = "Chưa có lời bài hát";
    static constexpr const char* kComposerPrefix = "Sáng tác: ";

    TabLyricVideoViewController(const std::shared_ptr<BaseViewController>& parent,
                                std::shared_ptr<TabEntity> tabEntity);

    std::weak_ptr<UIKit::UILabel> lblProduced;
    std::weak_ptr<UIKit::UILabel> lblLyric;
    std::weak_ptr<UIKit::UIScrollView> scrollLyric;

    void viewDidLoad() override;
    using OnloadDataFinishProtocol::onloadDataFinish;
    void onloadDataFinish(const std::shared_ptr<SongEntity>& video) override;
    void showLyric(const SongEntity& video);

    // What the lyric label shows for a lyric text: the HTML to render, or none for kNoLyric.
    static std::optional<std::string> lyricHtml(const std::string& lyric);

  private:
    std::shared_ptr<SongEntity> shown_;

    std::vector<std::shared_ptr<SongEntity>> songNewEntityArray;
};

}  // namespace lvt
