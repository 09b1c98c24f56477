// lvt-image-set: makes the app's own pictures in resources/images: icons rendered glyph by glyph from the
// Material Design icon font (Debian package fonts-material-design-icons-iconfont, Apache-2.0), the
// default cover, the dialog emblem, the slider thumb and the playing-state bars drawn by code, and the two
// animated GIFs (the loading spinner and the playing wave). Run by hand; its output is committed.
//
//   lvt-image-set [--font <MaterialIcons-Regular.ttf>] [--sheet <contact-sheet.png>] <output folder>
//
// Still images are written at scale 2 ("<name>@2x.png"), the scale the image loader looks for first.
// --sheet also writes a contact sheet: every image over the backdrop it is made for, then every GIF frame.

#include <stb_image_write.h>
#include <stb_truetype.h>

#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Colour {
    float r = 0, g = 0, b = 0, a = 1;
    Colour withAlpha(float alpha) const { return {r, g, b, alpha}; }
    Colour mixedWith(const Colour& o, float t) const {
        return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
    }
};

Colour hex(std::uint32_t rgb) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, 1};
}

const Colour kAccent = hex(0xFF2D55);
const Colour kWhite = hex(0xFFFFFF);
const Colour kInk = hex(0x222222);    // icons on light surfaces (the action sheet, the mini player)
const Colour kDark = hex(0x2C2C2C);   // the menu rows and the player
const Colour kLight = hex(0xF4F4F4);  // light surfaces
const Colour kNeutral = hex(0x8E8E93);

// Premultiplied RGBA in floats; pixels are composed source-over.
class Canvas {
  public:
    Canvas(int width, int height)
        : w_(width), h_(height), px_(static_cast<std::size_t>(width) * height, Colour{0, 0, 0, 0}) {}
    int width() const { return w_; }
    int height() const { return h_; }
    const Colour& at(int x, int y) const { return px_[static_cast<std::size_t>(y) * w_ + x]; }

    void blend(int x, int y, const Colour& c, float coverage) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_ || coverage <= 0)
            return;
        float a = c.a * std::min(coverage, 1.0f);
        Colour& d = px_[static_cast<std::size_t>(y) * w_ + x];
        d = {c.r * a + d.r * (1 - a), c.g * a + d.g * (1 - a), c.b * a + d.b * (1 - a), a + d.a * (1 - a)};
    }

    // Fills where `inside` holds, sampled 4 x 4 times per pixel for smooth edges.
    void fill(const std::function<bool(float, float)>& inside,
              const std::function<Colour(float, float)>& paint) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                int hits = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        hits += inside(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4);
                if (hits)
                    blend(x, y, paint(x + 0.5f, y + 0.5f), hits / 16.0f);
            }
    }
    void fill(const std::function<bool(float, float)>& inside, const Colour& c) {
        fill(
            inside, [&](float, float) { return c; });
    }

    // Draws `other` scaled into the rectangle (x, y, size, size) with box filtering.
    void draw(const Canvas& other, float x, float y, float size) {
        float s = std::max(other.w_, other.h_) / size;
        float ox = x + (size - other.w_ / s) / 2, oy = y + (size - other.h_ / s) / 2;
        for (int ty = static_cast<int>(oy); ty < static_cast<int>(std::ceil(oy + other.h_ / s)); ++ty)
            for (int tx = static_cast<int>(ox); tx < static_cast<int>(std::ceil(ox + other.w_ / s)); ++tx) {
                Colour sum{0, 0, 0, 0};
                int n = 0;
                for (int sy = static_cast<int>((ty - oy) * s); sy < static_cast<int>((ty + 1 - oy) * s); ++sy)
                    for (int sx = static_cast<int>((tx - ox) * s); sx < static_cast<int>((tx + 1 - ox) * s);
                         ++sx) {
                        if (sx < 0 || sy < 0 || sx >= other.w_ || sy >= other.h_)
                            continue;
                        const Colour& p = other.at(sx, sy);
                        sum = {sum.r + p.r, sum.g + p.g, sum.b + p.b, sum.a + p.a};
                        ++n;
                    }
                if (n == 0 || sum.a <= 0)
                    continue;
                blend(tx, ty, {sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, 1}, sum.a / n);
            }
    }

    // 8-bit straight RGBA.
    std::vector<std::uint8_t> rgba() const {
        std::vector<std::uint8_t> out;
        out.reserve(px_.size() * 4);
        auto byte = [](float v) {
            return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
        };
        for (const Colour& p : px_) {
            float a = p.a > 0 ? p.a : 1;
            out.insert(out.end(), {byte(p.r / a), byte(p.g / a), byte(p.b / a), byte(p.a)});
        }
        return out;
    }

  private:
    int w_, h_;
    std::vector<Colour> px_;
};

bool writePng(const Canvas& canvas, const std::filesystem::path& path) {
    stbi_write_png_compression_level = 9;
    auto bytes = canvas.rgba();
    return stbi_write_png(path.c_str(), canvas.width(), canvas.height(), 4, bytes.data(),
                          canvas.width() * 4) != 0;
}

class IconFont {
  public:
    bool load(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(in), {});
        return !bytes_.empty() &&
               stbtt_InitFont(&info_, reinterpret_cast<const unsigned char*>(bytes_.data()), 0) != 0;
    }
    bool has(int codepoint) const { return stbtt_FindGlyphIndex(&info_, codepoint) != 0; }

    // Draws the glyph with its em square on the square (x, y, size, size).
    void draw(Canvas& canvas, int codepoint, float x, float y, float size, const Colour& c) const {
        float scale = stbtt_ScaleForMappingEmToPixels(&info_, size);
        float fx = x - std::floor(x), fy = y - std::floor(y);
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetCodepointBitmapBoxSubpixel(&info_, codepoint, scale, scale, fx, fy, &x0, &y0, &x1, &y1);
        int w = x1 - x0, h = y1 - y0;
        if (w <= 0 || h <= 0)
            return;
        std::vector<unsigned char> mask(static_cast<std::size_t>(w) * h);
        stbtt_MakeCodepointBitmapSubpixel(&info_, mask.data(), w, h, w, scale, scale, fx, fy, codepoint);
        // The em square's top is `size` above the baseline.
        int left = static_cast<int>(std::floor(x)) + x0, top = static_cast<int>(std::floor(y + size)) + y0;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                canvas.blend(left + i, top + j, c, mask[static_cast<std::size_t>(j) * w + i] / 255.0f);
    }

  private:
    std::string bytes_;
    stbtt_fontinfo info_{};
};

// Material Design icon font code points.
enum Glyph : int {
    playArrow = 0xe037,
    pause = 0xe034,
    playCircleOutline = 0xe039,
    pauseCircleOutline = 0xe036,
    shuffle = 0xe043,
    repeat = 0xe040,
    repeatOne = 0xe041,
    favorite = 0xe87d,
    favoriteBorder = 0xe87e,
    playlistAdd = 0xe03b,
    fileDownload = 0xe2c4,
    share = 0xe80d,
    deleteBin = 0xe872,
    fullscreen = 0xe5d0,
    musicNote = 0xe405,
    person = 0xe7fd,
    queueMusic = 0xe03d,
    accessTime = 0xe192,
    smartphone = 0xe32c,
    downloading = 0xf001,
    home = 0xe88a,
    leaderboard = 0xf20c,
    videoLibrary = 0xe04a,
    mic = 0xe029,
    settings = 0xe8b8,
    infoOutline = 0xe88f,
    systemUpdate = 0xe62a,
    arrowBack = 0xe5c4,
    search = 0xe8b6,
    menu = 0xe5d2,
    skipNext = 0xe044,
    skipPrevious = 0xe045,
    keyboardArrowDown = 0xe313,
    highQuality = 0xe024,
    subtitles = 0xe048,
    moreVert = 0xe5d4,
    removeCircleOutline = 0xe15d,
};

bool inCircle(float x, float y, float cx, float cy, float r) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// The playing-state bars: four bars of the given heights (fractions of the canvas) standing on its floor.
void drawBars(Canvas& canvas, const float (&heights)[4], const Colour& c) {
    float unit = canvas.width() / 40.0f;  // laid out on a 40-unit square
    for (int i = 0; i < 4; ++i) {
        float left = (3 + i * 9.5f) * unit, right = left + 6 * unit;
        float bottom = 37 * unit, top = bottom - heights[i] * 34 * unit;
        canvas.fill([&](float x, float y) { return x >= left && x < right && y >= top && y < bottom; }, c);
    }
}

struct Still {
    std::string name;  // the name the code asks for ("ic_menu_home.png" is file "ic_menu_home")
    float points;      // the square side in points
    Colour backdrop;   // what it is shown over, for the contact sheet
    std::function<void(Canvas&)> paint;
};

std::string fileStem(std::string name) {
    if (name.ends_with(".png"))
        name.resize(name.size() - 4);
    return name;
}

std::vector<Still> stills(const IconFont& font) {
    auto glyph = [&font](int codepoint, const Colour& c) {
        return [&font, codepoint, c](Canvas& canvas) {
            font.draw(canvas, codepoint, 0, 0, static_cast<float>(canvas.width()), c);
        };
    };
    std::vector<Still> list = {
        // The full player (white on the dark player; the on/off colours are tinted by the screen).
        {"img_play_mp3_another", 64, kDark, glyph(playCircleOutline, kWhite)},
        {"img_pause_white_mp3_another", 64, kDark, glyph(pauseCircleOutline, kWhite)},
        {"img_random_white", 28, kDark, glyph(shuffle, kWhite)},
        {"img_repeat_mp3_white", 28, kDark, glyph(repeat, kWhite)},
        {"img_just_one_white", 28, kDark, glyph(repeatOne, kWhite)},
        {"img_like_white", 28, kDark, glyph(favoriteBorder, kWhite)},
        {"img_like_white_active", 28, kDark, glyph(favorite, kWhite)},
        {"img_prev_mp3_white", 40, kDark, glyph(skipPrevious, kWhite)},
        {"img_next_mp3_white", 40, kDark, glyph(skipNext, kWhite)},
        {"img_close_player", 28, kDark, glyph(keyboardArrowDown, kWhite)},
        {"img_quality_white", 28, kDark, glyph(highQuality, kWhite)},
        {"img_sub_white", 28, kDark, glyph(subtitles, kWhite)},
        {"img_download_white", 28, kDark, glyph(fileDownload, kWhite)},
        {"img_share_white", 28, kDark, glyph(share, kWhite)},
        {"img_add_playlist_white", 28, kDark, glyph(playlistAdd, kWhite)},
        // The video overlay.
        {"img_play_mp3_white", 40, kDark, glyph(playArrow, kWhite)},
        {"img_pause_mp3_white", 40, kDark, glyph(pause, kWhite)},
        {"img_fullscreen", 28, kDark, glyph(fullscreen, kWhite)},
        // The mini player bar.
        {"img_play_mp3_bottom_black", 24, kLight, glyph(playArrow, kInk)},
        {"img_pause_mp3_bottom", 24, kLight, glyph(pause, kInk)},
        {"img_prev_mp3_bottom", 24, kLight, glyph(skipPrevious, kInk)},
        {"img_next_mp3_bottom", 24, kLight, glyph(skipNext, kInk)},
        // The song action sheet.
        {"img_like_black", 30, kLight, glyph(favoriteBorder, kInk)},
        {"img_like_pink_active", 30, kLight, glyph(favorite, kAccent)},
        {"img_play_plus", 30, kLight, glyph(playlistAdd, kInk)},
        {"img_dowload_big", 30, kLight, glyph(fileDownload, kInk)},
        {"img_share_big", 30, kLight, glyph(share, kInk)},
        {"img_trash_dialog", 30, kLight, glyph(deleteBin, kInk)},
        {"img_dot_black", 24, kLight, glyph(moreVert, kInk)},
        {"img_remove_song", 24, kLight, glyph(removeCircleOutline, kInk)},
        // The side menu (white on its dark rows).
        {"ic_menu_user.png", 24, kDark, glyph(person, kWhite)},
        {"ic_menu_playlist.png", 24, kDark, glyph(queueMusic, kWhite)},
        {"ic_menu_clock.png", 24, kDark, glyph(accessTime, kWhite)},
        {"ic_menu_music_in_device.png", 24, kDark, glyph(smartphone, kWhite)},
        {"ic_menu_downloading.png", 24, kDark, glyph(downloading, kWhite)},
        {"ic_menu_home.png", 24, kDark, glyph(home, kWhite)},
        {"ic_menu_bxh.png", 24, kDark, glyph(leaderboard, kWhite)},
        {"ic_menu_video_clip.png", 24, kDark, glyph(videoLibrary, kWhite)},
        {"ic_menu_music_active.png", 24, kDark, glyph(musicNote, kWhite)},
        {"ic_menu_other.png", 24, kDark, glyph(mic, kWhite)},
        {"ic_menu_setting.png", 24, kDark, glyph(settings, kWhite)},
        {"ic_menu_info.png", 24, kDark, glyph(infoOutline, kWhite)},
        {"ic_menu_upgrade.png", 24, kDark, glyph(systemUpdate, kWhite)},
        // The headers of the first screen and of pushed screens (white on the accent bar).
        {"ic_header_back", 24, kAccent, glyph(arrowBack, kWhite)},
        {"ic_header_home", 24, kAccent, glyph(home, kWhite)},
        {"ic_header_search", 24, kAccent, glyph(search, kWhite)},
        {"ic_header_menu", 24, kAccent, glyph(menu, kWhite)},
    };

    // The placeholder of every cover: a neutral grey square with a disc and a note.
    list.push_back({"img_default_song_album", 150, kLight, [&font](Canvas& c) {
                        float s = static_cast<float>(c.width());
                        Colour top = hex(0x6E6E76), bottom = hex(0x45454C);
                        c.fill([](float, float) { return true; },
                               [&](float, float y) { return top.mixedWith(bottom, y / s); });
                        c.fill([&](float x, float y) { return inCircle(x, y, s / 2, s / 2, s * 0.3f); },
                               kWhite.withAlpha(0.08f));
                        font.draw(c, musicNote, s * 0.3f, s * 0.3f, s * 0.4f, hex(0xC7C7CC));
                    }});
    // The dialog emblem: a white ring around a note, on the dialog's accent strip.
    list.push_back({"img_lvt_logo_popup", 40, kAccent, [&font](Canvas& c) {
                        float s = static_cast<float>(c.width()), mid = s / 2;
                        c.fill(
                            [&](float x, float y) {
                                return inCircle(x, y, mid, mid, s * 0.46f) &&
                                       !inCircle(x, y, mid, mid, s * 0.40f);
                            },
                            kWhite);
                        font.draw(c, musicNote, s * 0.2f, s * 0.2f, s * 0.6f, kWhite);
                    }});
    // The slider thumb: an accent dot in a white disc, readable on the dark player and on light views.
    list.push_back({"img_thumb_tint_slider_timer", 25, kDark, [](Canvas& c) {
                        float s = static_cast<float>(c.width()), mid = s / 2;
                        c.fill([&](float x, float y) { return inCircle(x, y, mid, mid, s * 0.48f); }, kWhite);
                        c.fill([&](float x, float y) { return inCircle(x, y, mid, mid, s * 0.30f); },
                               kAccent);
                    }});
    // The still playing-state bars of the queue rows.
    list.push_back({"wav", 20, kDark, [](Canvas& c) { drawBars(c, {0.45f, 0.85f, 0.6f, 1.0f}, kWhite); }});
    return list;
}

struct Animation {
    std::string file;             // "source.gif"
    int size;                     // pixels (GIF frames are shown at scale 1)
    double delay;                 // seconds per frame
    std::vector<Colour> palette;  // opaque colours; index 0 of the file is transparent
    std::vector<Canvas> frames;
    Colour backdrop;
};

// The loading spinner: eight accent dots on a ring, the leading one full and the trailing ones smaller
// and paler, turning one step a frame.
Animation spinner() {
    Animation a{"source.gif", 64, 0.1, {}, {}, kLight};
    const int dots = 8;
    for (int k = 0; k < dots; ++k)
        a.palette.push_back(kAccent.mixedWith(kWhite, 0.8f * k / dots));
    for (int f = 0; f < dots; ++f) {
        Canvas c(a.size, a.size);
        for (int i = 0; i < dots; ++i) {
            int age = (f - i + dots) % dots;
            double angle = 2 * M_PI * i / dots - M_PI / 2;
            float cx = 32 + 22 * static_cast<float>(std::cos(angle)),
                  cy = 32 + 22 * static_cast<float>(std::sin(angle));
            float r = 6.0f - 0.45f * age;
            c.fill([&](float x, float y) { return inCircle(x, y, cx, cy, r); }, a.palette[age]);
        }
        a.frames.push_back(std::move(c));
    }
    return a;
}

// The playing wave: the four bars of "wav" rising and falling, in the accent colour.
Animation wave() {
    Animation a{"wave.gif", 40, 0.08, {kAccent}, {}, kDark};
    const int count = 10;
    for (int f = 0; f < count; ++f) {
        float heights[4];
        for (int i = 0; i < 4; ++i)
            heights[i] =
                0.55f + 0.4f * static_cast<float>(std::sin(2 * M_PI * (f / double(count) + i * 0.3)));
        Canvas c(a.size, a.size);
        drawBars(c, heights, a.palette[0]);
        a.frames.push_back(std::move(c));
    }
    return a;
}

// Pixels under half coverage are transparent; the others take the nearest palette colour.
std::vector<GifByteType> indexed(const Canvas& c, const std::vector<Colour>& palette) {
    std::vector<GifByteType> out;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            const Colour& p = c.at(x, y);
            if (p.a < 0.5f) {
                out.push_back(0);
                continue;
            }
            std::size_t best = 0;
            float bestDistance = 1e9f;
            for (std::size_t i = 0; i < palette.size(); ++i) {
                float dr = p.r / p.a - palette[i].r, dg = p.g / p.a - palette[i].g,
                      db = p.b / p.a - palette[i].b;
                float d = dr * dr + dg * dg + db * db;
                if (d < bestDistance)
                    bestDistance = d, best = i;
            }
            out.push_back(static_cast<GifByteType>(best + 1));
        }
    return out;
}

bool writeGif(const Animation& a, const std::filesystem::path& path) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif)
        return false;
    int mapSize = 2;
    while (mapSize < static_cast<int>(a.palette.size()) + 1)
        mapSize *= 2;
    std::vector<GifColorType> colours(static_cast<std::size_t>(mapSize), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < a.palette.size(); ++i)
        colours[i + 1] = {static_cast<GifByteType>(std::lround(a.palette[i].r * 255)),
                          static_cast<GifByteType>(std::lround(a.palette[i].g * 255)),
                          static_cast<GifByteType>(std::lround(a.palette[i].b * 255))};
    ColorMapObject* map = GifMakeMapObject(mapSize, colours.data());
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, a.size, a.size, 8, 0, map) == GIF_OK;
    GifFreeMapObject(map);
    // Loop for ever.
    const GifByteType loop[3] = {1, 0, 0};
    ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK &&
         EGifPutExtensionBlock(gif, 3, loop) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
    for (const Canvas& frame : a.frames) {
        GraphicsControlBlock gcb{DISPOSE_BACKGROUND, false, static_cast<int>(std::lround(a.delay * 100)), 0};
        GifByteType ext[4];
        std::size_t length = EGifGCBToExtension(&gcb, ext);
        auto pixels = indexed(frame, a.palette);
        ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), ext) == GIF_OK &&
             EGifPutImageDesc(gif, 0, 0, a.size, a.size, false, nullptr) == GIF_OK;
        for (int y = 0; ok && y < a.size; ++y)
            ok = EGifPutLine(gif, pixels.data() + static_cast<std::size_t>(y) * a.size, a.size) == GIF_OK;
    }
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    // giflib creates the file for its owner only.
    std::error_code ec;
    std::filesystem::permissions(path,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_read | std::filesystem::perms::others_read,
                                 ec);
    return ok;
}

// Every still over its backdrop in tiles of eight a row, then one row per animation with its frames as
// written to the file (palette and transparency applied).
Canvas contactSheet(const std::vector<std::pair<const Still*, Canvas>>& images,
                    const std::vector<Animation>& animations) {
    const int tile = 112, pad = 8, columns = 8;
    int stillRows = (static_cast<int>(images.size()) + columns - 1) / columns;
    std::size_t widest = 0;
    for (const Animation& a : animations)
        widest = std::max(widest, a.frames.size());
    int width = std::max<int>(columns, static_cast<int>(widest)) * tile;
    Canvas sheet(width, (stillRows + static_cast<int>(animations.size())) * tile);
    sheet.fill([](float, float) { return true; }, hex(0xBDBDBD));
    auto backdrop = [&](int col, int row, const Colour& c) {
        float x0 = col * tile + 2.0f, y0 = row * tile + 2.0f;
        sheet.fill(
            [&](float x, float y) { return x >= x0 && y >= y0 && x < x0 + tile - 4 && y < y0 + tile - 4; },
            c);
    };
    for (std::size_t i = 0; i < images.size(); ++i) {
        int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
        backdrop(col, row, images[i].first->backdrop);
        // Shown at their size in points at scale 2, large ones shrunk to the tile.
        float size =
            std::min(static_cast<float>(images[i].second.width()), static_cast<float>(tile - 2 * pad));
        sheet.draw(images[i].second, col * tile + (tile - size) / 2, row * tile + (tile - size) / 2, size);
    }
    for (std::size_t r = 0; r < animations.size(); ++r) {
        const Animation& a = animations[r];
        int row = stillRows + static_cast<int>(r);
        for (std::size_t f = 0; f < a.frames.size(); ++f) {
            int col = static_cast<int>(f);
            backdrop(col, row, a.backdrop);
            Canvas written(a.size, a.size);
            auto pixels = indexed(a.frames[f], a.palette);
            for (int y = 0; y < a.size; ++y)
                for (int x = 0; x < a.size; ++x)
                    if (GifByteType i = pixels[static_cast<std::size_t>(y) * a.size + x])
                        written.blend(x, y, a.palette[i - 1], 1);
            float size = static_cast<float>(a.size);
            sheet.draw(written, col * tile + (tile - size) / 2, row * tile + (tile - size) / 2, size);
        }
    }
    return sheet;
}

int usage() {
    std::cerr
        << "usage: lvt-image-set [--font <MaterialIcons-Regular.ttf>] [--sheet <file.png>] <output folder>\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path fontPath =
        "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
    std::optional<std::filesystem::path> sheetPath, outFolder;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--font" && i + 1 < argc)
            fontPath = argv[++i];
        else if (arg == "--sheet" && i + 1 < argc)
            sheetPath = argv[++i];
        else if (!arg.starts_with("--") && !outFolder)
            outFolder = arg;
        else
            return usage();
    }
    if (!outFolder)
        return usage();

    IconFont font;
    if (!font.load(fontPath)) {
        std::cerr << "lvt-image-set: cannot read the icon font " << fontPath << "\n";
        return 1;
    }
    std::filesystem::create_directories(*outFolder);

    std::vector<std::pair<const Still*, Canvas>> made;
    const std::vector<Still> list = stills(font);
    for (const Still& still : list) {
        int pixels = static_cast<int>(std::lround(still.points * 2));
        Canvas canvas(pixels, pixels);
        still.paint(canvas);
        auto path = *outFolder / (fileStem(still.name) + "@2x.png");
        if (!writePng(canvas, path)) {
            std::cerr << "lvt-image-set: cannot write " << path << "\n";
            return 1;
        }
        std::cout << path.filename().string() << " " << pixels << "x" << pixels << "\n";
        made.emplace_back(&still, std::move(canvas));
    }
    const std::vector<Animation> animations = {spinner(), wave()};
    for (const Animation& a : animations) {
        auto path = *outFolder / a.file;
        if (!writeGif(a, path)) {
            std::cerr << "lvt-image-set: cannot write " << path << "\n";
            return 1;
        }
        std::cout << a.file << " " << a.size << "x" << a.size << ", " << a.frames.size() << " frames\n";
    }
    if (sheetPath && !writePng(contactSheet(made, animations), *sheetPath)) {
        std::cerr << "lvt-image-set: cannot write " << *sheetPath << "\n";
        return 1;
    }
    return 0;
}
