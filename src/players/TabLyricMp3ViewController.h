#pragma once
// The lyric page of the audio player: the current song's text in one of three modes, KAR (the timed
// karaoke lines, the sung one in bold cyan and scrolled into view as the song plays), SUB (the lyric's
// "[SUB]" part) and LYR (its "[NOSUB]" part, or the lyric without its markers). The preferred mode is a
// setting; a mode the song lacks falls to the next one it has. The page also titles and shows or hides
// the player's mode button.
//
// Karaoke lines read "[mm:ss.ff]text": minutes are two digits, the fraction is scaled by its digit count
// (".5" and ".50" are 500 ms, digits past the third are cut); a code without a fraction reads its
// seconds to the end. Lines whose code cannot be read are skipped; a line that does not start later than
// the last kept one is shown until the first highlight, and never highlighted.
//
// The karaoke is a table of one row per line, each line's text imported and measured when its row is
// first asked for, so that a highlight restyles and measures only the line it leaves and the one it
// reaches, however long the song. SUB and LYR show their text in one label in the scroll view.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "players/KaraokeLine.h"
#include "players/PlayerMp3PageViewController.h"
#include "uikit/UILabel.h"
#include "uikit/UIScrollView.h"
#include "uikit/UITableView.h"

namespace lvt {

class TabLyricMp3ViewController : public PlayerMp3PageViewController,
                                  public UIKit::UITableViewDataSource,
                                  public UIKit::UITableViewDelegate {
  public:
    enum Mode : int { kar = 0, sub = 1, lyr = 2, none = 3 };
    static constexpr const char* kNoLyricText = "Chưa có lời bài hát";
    // How far above the sung line's end the view scrolls to.
    static constexpr double kScrollLead = 200;

    using PlayerMp3PageViewController::PlayerMp3PageViewController;

    std::weak_ptr<UIKit::UILabel> lblLyric;
    // Kept hidden: imports and measures the karaoke lines one at a time.
    std::weak_ptr<UIKit::UILabel> lblLyricsHidden;
    // The karaoke lines, shown instead of the scroll view in mode KAR.
    std::weak_ptr<UIKit::UITableView> tblKaraoke;
    bool displayKaraoke = false;
    std::vector<KaraokeLine> karaokeLines;
    // The highlighted line; -1 while none is (after a parse and after a seek).
    long lastIndex = -1;

    void onChangeDataFinish() override {}
    // A streamed song: the preferred mode, or the next one the song has.
    void showLyricsForPreferredMode();
    // A song played from a file: the "[SUB]" part or the plain lyric by the sub-title setting.
    void showLyric();
    // Moves the highlight to the latest line started before `seconds`.
    void updateKaraoke(double seconds);

    void showMode(int mode);
    // The mode button's step: from the mode shown to the next one the song has, kept as the preferred
    // one, so that each tap shows another text.
    void showNextMode();
    // The mode shown: KAR, SUB, LYR, or none while no lyric shows.
    int shownMode() const { return shownMode_; }
    void showFirstAvailableMode();
    void showKaraoke();
    void showSubLyric();
    void showNoSubLyric();
    bool hasKaraoke() const;
    bool hasSubLyric() const;
    bool hasLyric() const;
    // The first mode the song has after `mode`, cyclically; `mode` itself when there is no other.
    int nextAvailableMode(int mode) const;

    // The karaoke rows and the text of one as shown (empty outside the rows).
    long numberOfKaraokeRows() const { return static_cast<long>(rows_.size()); }
    UIKit::NSAttributedString karaokeRowText(long row);

    long numberOfRowsInSection(UIKit::UITableView&, long) override { return numberOfKaraokeRows(); }
    std::shared_ptr<UIKit::UITableViewCell> cellForRowAt(UIKit::UITableView& table,
                                                         const UIKit::IndexPath& indexPath) override;
    std::optional<UIKit::CGFloat> heightForRowAt(UIKit::UITableView&,
                                                 const UIKit::IndexPath& indexPath) override;

    // The start of a time code in milliseconds; none when it cannot be read.
    static std::optional<int64_t> parseTimeCode(std::string_view code);
    static const char* modeName(int mode);
    static void registerInterfaceFile();

  protected:
    void viewDidLayoutSubviews() override;

  private:
    std::weak_ptr<UIKit::UIScrollView> scrolView;

    bool isAvailable(int mode) const;
    void setButtonTitle(int modeShown);
    void setButtonHidden(bool hidden);
    void showNoLyric();
    // A lyric part in mode SUB or LYR.
    void showPart(int mode, const std::string& text);
    // Renders HTML into the lyric label and sizes the scrolled content to it.
    void render(const std::string& html);
    // The same for a lyric part, in white with its line breaks kept.
    void renderLyric(const std::string& text);
    // Shows the karaoke table or the scroll view with the label.
    void showTable(bool karaoke);
    // Sizes the label and the scrolled content to the text, measuring it only when it changed or the
    // width did since the last measure.
    void layoutLyric();
    UIKit::CGFloat lyricWidth() const;
    void scrollToTop();

    // One karaoke row: its HTML, and once asked for, its imported text and its height at `rowWidth_`;
    // whether its line is kept.
    struct Row {
        std::string html;
        std::optional<UIKit::NSAttributedString> text;
        std::optional<UIKit::CGFloat> height;
        bool kept = true;
    };
    // The row with its text and height.
    Row& preparedRow(long row);
    // Gives a kept line's row (once the others are dropped) the look of the sung line or of the others,
    // to be imported and measured anew.
    void restyleRow(long row, bool sung);
    // Drops the rows of the lines not kept (once, at the first highlight after a parse).
    void dropRowsNotKept();

    // The label's measured text height and the width it was measured at; none once the text changed.
    std::optional<UIKit::CGFloat> lyricHeight_;
    UIKit::CGFloat lyricHeightWidth_ = 0;
    std::vector<Row> rows_;
    bool rowsNotKeptDropped_ = false;
    // The row shown as sung; -1 for none.
    long sungRow_ = -1;
    int shownMode_ = none;
    UIKit::CGFloat rowWidth_ = 0;
};

}  // namespace lvt
