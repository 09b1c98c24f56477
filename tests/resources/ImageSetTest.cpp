// The app's own pictures in resources/images: every image name the code or the screens ask for is there,
// decodes, and has the ink it is made for.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/Bundle.h"
#include "gifview/GIFImage.h"
#include "uikit/UIImage.h"

namespace {

using UIKit::UIImage;

std::filesystem::path imagesFolder() {
    return Foundation::Bundle::main().resourcePath() / "images";
}

// The image names written in the sources: "img_…" and "ic_…" texts, and "….gif".
std::set<std::string> namesInSources() {
    // Without the variable the sources are looked for from the working directory, so a run from
    // elsewhere finds no names; the test that uses the set guards against that.
    const char* root = std::getenv("LVT_SOURCE_DIR");
    const std::filesystem::path source = root ? root : ".";
    // The quotes are part of the match but not of group 1, so a quoted ic_menu_user.png is stored
    // bare. The raw string needs its own delimiter, re, because the pattern itself contains a
    // closing bracket followed by a quote.
    static const std::regex name(R"re("((?:img|ic)_[A-Za-z0-9_]+(?:\.png)?|[A-Za-z0-9_]+\.gif)")re");
    std::set<std::string> names;
    for (const char* folder : {"src", "app"}) {
        // A missing folder is skipped, as the recursive iterator would throw on it.
        if (!std::filesystem::is_directory(source / folder))
            continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(source / folder)) {
            const auto ext = entry.path().extension();
            if (ext != ".cpp" && ext != ".h")
                continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string s = text.str();
            for (std::sregex_iterator it(s.begin(), s.end(), name), end; it != end; ++it)
                names.insert((*it)[1]);
        }
    }
    return names;
}

// The colour a picture must have. The limits are in expectInk; any asks just for something
// visible.
enum class Ink { white, dark, accent, any };

struct Named {
    std::string name;
    Ink ink;
};

// What the screens show, under the names they ask for.
const std::vector<Named> kScreenImages = {
    // the full player, its queue rows and the video overlay
    {"img_play_mp3_another", Ink::white},
    {"img_pause_white_mp3_another", Ink::white},
    {"img_random_white", Ink::white},
    {"img_repeat_mp3_white", Ink::white},
    {"img_just_one_white", Ink::white},
    {"img_like_white", Ink::white},
    {"img_like_white_active", Ink::white},
    {"img_play_mp3_white", Ink::white},
    {"img_pause_mp3_white", Ink::white},
    {"img_fullscreen", Ink::white},
    {"img_prev_mp3_white", Ink::white},
    {"img_next_mp3_white", Ink::white},
    {"img_close_player", Ink::white},
    {"img_quality_white", Ink::white},
    {"img_sub_white", Ink::white},
    {"img_download_white", Ink::white},
    {"img_share_white", Ink::white},
    {"img_add_playlist_white", Ink::white},
    {"img_thumb_tint_slider_timer", Ink::any},
    {"wav", Ink::white},
    // the mini player
    {"img_play_mp3_bottom_black", Ink::dark},
    {"img_pause_mp3_bottom", Ink::dark},
    {"img_prev_mp3_bottom", Ink::dark},
    {"img_next_mp3_bottom", Ink::dark},
    // the song action sheet
    {"img_like_black", Ink::dark},
    {"img_like_pink_active", Ink::accent},
    {"img_play_plus", Ink::dark},
    {"img_dowload_big", Ink::dark},
    {"img_share_big", Ink::dark},
    {"img_trash_dialog", Ink::dark},
    // the list rows
    {"img_dot_black", Ink::dark},
    {"img_remove_song", Ink::dark},
    // the side menu
    {"ic_menu_user.png", Ink::white},
    {"ic_menu_playlist.png", Ink::white},
    {"ic_menu_clock.png", Ink::white},
    {"ic_menu_music_in_device.png", Ink::white},
    {"ic_menu_downloading.png", Ink::white},
    {"ic_menu_home.png", Ink::white},
    {"ic_menu_bxh.png", Ink::white},
    {"ic_menu_video_clip.png", Ink::white},
    {"ic_menu_music_active.png", Ink::white},
    {"ic_menu_other.png", Ink::white},
    {"ic_menu_setting.png", Ink::white},
    {"ic_menu_info.png", Ink::white},
    {"ic_menu_upgrade.png", Ink::white},
    // the headers of the first screen and of pushed screens
    {"ic_header_back", Ink::white},
    {"ic_header_home", Ink::white},
    {"ic_header_search", Ink::white},
    {"ic_header_menu", Ink::white},
    // covers and dialogs
    {"img_default_song_album", Ink::any},
    {"img_lvt_logo_popup", Ink::white},
};

// Kept apart from the still images because they load through GIFImage. The last test adds the
// sizes of both lists, so a new picture must be entered in one of them.
const std::vector<std::string> kAnimations = {"source.gif", "wave.gif"};

// Every visible pixel of the image is of the ink, and some are.
void expectInk(const UIImage& image, Ink ink, const std::string& name) {
    // Counts two things in one pass, the visible pixels and those off the ink. Both are needed: an
    // empty picture has no pixel of a wrong colour and would pass on that alone.
    const auto& cg = *image.cgImage();
    int visible = 0, off = 0;
    for (int y = 0; y < cg.height(); ++y)
        for (int x = 0; x < cg.width(); ++x) {
            auto p = cg.pixel(x, y);
            // Pixels less than half opaque, such as soft edges, are not judged.
            if (p.alpha < 0.5)
                continue;
            ++visible;
            switch (ink) {
                case Ink::white:
                    // The condition adds 1 at most per pixel, however many channels miss: 0.95,
                    // 0.95, 0.85 counts once, for its blue.
                    off += p.red < 0.9 || p.green < 0.9 || p.blue < 0.9;
                    break;
                case Ink::dark:
                    off += p.red > 0.3 || p.green > 0.3 || p.blue > 0.3;
                    break;
                case Ink::accent:  // #FF2D55
                    // Each channel may differ by 0.05. Green is 45 / 255, about 0.176, so 0.13 to
                    // 0.22 passes; blue is 85 / 255, about 0.333.
                    off += std::abs(p.red - 1.0) > 0.05 || std::abs(p.green - 0x2D / 255.0) > 0.05 ||
                           std::abs(p.blue - 0x55 / 255.0) > 0.05;
                    break;
                case Ink::any:
                    break;
            }
        }
    EXPECT_GT(visible, 0) << name << " shows nothing";
    EXPECT_EQ(off, 0) << name << " has pixels of another colour";
}

TEST(ImageSet, EveryNameTheSourcesAskForIsThere) {
    const auto names = namesInSources();
    // The scan itself works: the cover placeholder's name is written in the sources.
    ASSERT_TRUE(names.count("img_default_song_album")) << "no image names found under LVT_SOURCE_DIR";
    for (const std::string& name : names) {
        // The ending chooses the loader, since animations and still images are found by different
        // classes.
        if (name.ends_with(".gif")) {
            EXPECT_TRUE(GIFView::GIFImage::named(name)) << name;
        } else {
            auto image = UIImage::named(name);
            EXPECT_TRUE(image && image->cgImage()) << name;
        }
    }
}

TEST(ImageSet, ScreenImagesDecodeAtScaleTwoWithTheirInk) {
    for (const Named& n : kScreenImages) {
        auto image = UIImage::named(n.name);
        ASSERT_TRUE(image && image->cgImage()) << n.name;
        EXPECT_EQ(image->scale(), 2) << n.name;
        // Sizes are in points, so at scale 2 a width of 20 means at least 40 pixels. The next
        // check asks for a square.
        EXPECT_GE(image->size().width, 20) << n.name;
        EXPECT_EQ(image->size().width, image->size().height) << n.name;
        expectInk(*image, n.ink, n.name);
    }
}

TEST(ImageSet, AnimationsLoopForEver) {
    for (const std::string& name : kAnimations) {
        auto gif = GIFView::GIFImage::named(name, 0.8);
        ASSERT_TRUE(gif) << name;
        EXPECT_GT(gif->frames().size(), 1u) << name;
        // In a GIF a loop count of 0 means to repeat without end.
        EXPECT_EQ(gif->fileLoopCount(), 0) << name;
        for (double delay : gif->delays())
            EXPECT_GE(delay, 0.05) << name;
    }
}

// Goes the other way from the tests above, from the files to the names, so that a picture nobody
// lists is noticed too.
TEST(ImageSet, EveryFileInTheFolderDecodesUnderALoadableName) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(imagesFolder())) {
        const std::string file = entry.path().filename().string();
        if (file == "LICENSES.md")
            continue;
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        if (file.ends_with(".gif")) {
            EXPECT_TRUE(GIFView::GIFImage::fromData(bytes.str())) << file;
        } else {
            // Still images are made at scale 2, the scale the loader takes first.
            ASSERT_TRUE(file.ends_with("@2x.png")) << file;
            auto image = UIImage::fromFile(entry.path());
            ASSERT_TRUE(image) << file;
            // An odd number of pixels would give half a point at scale 2: 41 pixels are 20.5
            // points.
            EXPECT_EQ(image->cgImage()->width() % 2, 0) << file;
            EXPECT_EQ(image->cgImage()->height() % 2, 0) << file;
        }
    }
    // The tests above show that the listed pictures load, so a higher count here means a file that
    // neither list names. The cast avoids comparing signed with unsigned.
    EXPECT_EQ(files, static_cast<int>(kScreenImages.size() + kAnimations.size()));
}

}  // namespace
