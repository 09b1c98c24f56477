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
// the last kept one is shown but never highlighted.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browse/TabBaseViewController.h"
#include "players/KaraokeLine.h"
#include "players/OnChangeDataFinishProtocol.h"
#include "service/model/SongEntity.h"
#include "uikit/UILabel.h"
#include "uikit/UIScrollView.h"

namespace lvt {

class PlayerMp3ViewController;

class TabLyricMp3ViewController : public TabBaseViewController, public OnChangeDataFinishProtocol {
  public:
    enum Mode : int { kar = 0, sub = 1, lyr = 2, none = 3 };
    static constexpr const char* kNoLyricText = "Chưa có lời bài hát";
    // How far above the sung line's end the view scrolls to.
    static constexpr double kScrollLead = 200;

    TabLyricMp3ViewController(const std::shared_ptr<BaseViewController>& parent,
                              const std::shared_ptr<PlayerMp3ViewController>& player,
                              std::shared_ptr<TabEntity> tabEntity);
    std::string className() const override { return "TabLyricMp3ViewController"; }

    std::weak_ptr<PlayerMp3ViewController> playerMp3ViewController;
    std::weak_ptr<UIKit::UIScrollView> scrolView;
    std::weak_ptr<UIKit::UILabel> lblLyric;
    // Kept hidden: measures the height of the lines up to the sung one.
    std::weak_ptr<UIKit::UILabel> lblLyricsHidden;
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
    void showFirstAvailableMode();
    void showKaraoke();
    void showSubLyric();
    void showNoSubLyric();
    bool hasKaraoke() const;
    bool hasSubLyric() const;
    bool hasLyric() const;
    // The first mode the song has after `mode`, cyclically; `mode` itself when there is no other.
    int nextAvailableMode(int mode) const;

    // The start of a time code in milliseconds; none when it cannot be read.
    static std::optional<int64_t> parseTimeCode(std::string_view code);
    static const char* modeName(int mode);
    static void registerInterfaceFile();

  protected:
    void didInit() override;
    void viewDidLayoutSubviews() override;

  private:
    std::shared_ptr<SongEntity> song() const;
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
    void layoutLyric();
    void scrollToTop();
};

}  // namespace lvt
