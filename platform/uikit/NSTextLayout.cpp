/*
 * Lays out attributed text with Pango and answers questions about the result: its lines, size,
 * runs and glyphs. The constructor joins the runs into one UTF-8 string, turns their attributes
 * into byte ranges, sets wrapping and truncation, and then copies the shown lines into lines_ and
 * size_. Drawing and hit testing work on the same Pango layout, bounded by size_ so that lines
 * past the limit stay hidden. Fonts and the Pango context come from an engine kept per thread,
 * while font configurations are shared between threads behind a mutex.
 */
#include "uikit/NSTextLayout.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string_view>

#include "foundation/Bundle.h"
#include "foundation/Log.h"

namespace UIKit {

namespace {

// The family every app font name maps to.
constexpr const char* kFamily = "Noto Sans";

// Zero, negative, infinite and NaN widths all mean "do not wrap". The limit is half the greatest
// value so that a huge width still counts as unlimited after a margin was taken off it.
bool isWrapWidth(CGFloat w) {
    return std::isfinite(w) && w > 0 && w < CGFloatGreatestFiniteMagnitude / 2;
}

bool contains(std::string_view name, std::string_view part) {
    return name.find(part) != std::string_view::npos;
}

// A font without outlines (the colour emoji font's bitmaps) is drawn at the asked size: the matrix scales
// its nearest bitmap size to the size the text asks for, as the machine's own configuration would.
constexpr const char* bitmapScaling = R"(<?xml version="1.0"?>
<fontconfig>
  <match target="font">
    <test name="outline" compare="eq"><bool>false</bool></test>
    <edit name="pixelsizefixupfactor" mode="assign">
      <divide><name target="pattern">pixelsize</name><name target="font">pixelsize</name></divide>
    </edit>
    <edit name="matrix" mode="assign">
      <times>
        <name>matrix</name>
        <matrix>
          <name>pixelsizefixupfactor</name><double>0</double>
          <double>0</double><name>pixelsizefixupfactor</name>
        </matrix>
      </times>
    </edit>
    <edit name="size" mode="assign"><divide><name>size</name><name>pixelsizefixupfactor</name></divide></edit>
  </match>
</fontconfig>)";

// The font configuration of a resources folder: its font files and nothing of the machine's, made once
// per folder and shared by every thread's font map. The first one made becomes the process's current
// configuration before any font map exists, so the font library never reads the machine's configuration
// and font folders (several milliseconds, which the first text layout used to wait for).
FcConfig* fontConfig(const std::filesystem::path& resources) {
    // Each configuration held once here; released when the program ends, after every font map.
    struct Configs : std::map<std::filesystem::path, FcConfig*> {
        ~Configs() {
            for (auto& [folder, config] : *this)
                FcConfigDestroy(config);
        }
    };
    // Each thread builds its own engine and so may arrive here at the same time as another; the
    // lock covers both the lookup and the creation, so one folder gets one configuration.
    static std::mutex mutex;
    static Configs configs;
    std::lock_guard lock(mutex);
    if (auto it = configs.find(resources); it != configs.end())
        return it->second;
    FcConfig* config = FcConfigCreate();
    FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(bitmapScaling), FcTrue);
    const std::filesystem::path folder = resources / "fonts";
    bool found = false;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception, and the warning below reports it. The extension test is case-sensitive: "a.ttf"
    // is loaded, "a.TTF" is not.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const auto ext = entry.path().extension().string();
        if ((ext == ".ttf" || ext == ".otf") &&
            FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(entry.path().c_str())))
            found = true;
    }
    if (!found)
        Foundation::Log::warning("platform.uikit",
                                 "No font files in " + folder.string() + "; text uses the fallback font.");
    // Must come before the emplace below, since an empty map is what marks the first
    // configuration.
    if (configs.empty())
        FcConfigSetCurrent(config);
    configs.emplace(resources, config);
    return config;
}

// One font map and context per thread (pango objects are not shared between threads).
class Engine {
  public:
    Engine() {
        FcConfig* config = fontConfig(Foundation::Bundle::main().resourcePath());
        // Collects the union of the characters covered by the faces of the text family, which
        // fallsBack consults. The strings and sets read from a pattern belong to that pattern and
        // are not freed here.
        textCharacters_ = FcCharSetCreate();
        if (const FcFontSet* fonts = FcConfigGetFonts(config, FcSetApplication)) {
            for (int i = 0; i < fonts->nfont; ++i) {
                FcChar8* family = nullptr;
                FcCharSet* characters = nullptr;
                if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch &&
                    std::string_view(reinterpret_cast<const char*>(family)) == kFamily &&
                    FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &characters) == FcResultMatch)
                    FcCharSetMerge(textCharacters_, characters, nullptr);
            }
        }
        // The FreeType kind is asked for because the cast on the next line needs a
        // fontconfig-based map. The configuration is set before a context is made or a font is
        // loaded.
        map_ = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map_), config);
        // At 72 dots per inch one point equals one layout unit, so sizes need no conversion.
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map_), 72);
        context_ = pango_font_map_create_context(map_);
        cairo_font_options_t* options = cairo_font_options_create();
        // Hinting and rounding of glyph positions are switched off so that advances stay
        // fractional and widths scale evenly with the font size.
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(context_, options);
        // The context keeps its own copy of the options, so they can be freed at once.
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(context_, FALSE);
    }
    ~Engine() {
        FcCharSetDestroy(textCharacters_);
        // The descriptions handed out by description() belong to this map and end with the engine;
        // callers must not free them.
        for (auto& [key, desc] : descriptions_)
            pango_font_description_free(desc);
        g_object_unref(context_);
        g_object_unref(map_);
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    PangoContext* context() const { return context_; }

    // Whether `text` holds a character that the text family lacks, drawn by a font it falls back to (an
    // emoji): the font library's own truncation then cuts emoji sequences apart or drops the whole text.
    bool fallsBack(std::string_view text) const {
        // Steps by whole characters, so `text` must be valid UTF-8; the layout passes text that
        // went through sanitized(). An empty text gives false.
        for (const char* at = text.data(); at < text.data() + text.size(); at = g_utf8_next_char(at))
            if (!FcCharSetHasChar(textCharacters_, g_utf8_get_char(at)))
                return true;
        return false;
    }

    // The shipped face for an app font name, at its size in points.
    const PangoFontDescription* description(const UIFont& font) {
        // Descriptions are made once for each name and size and then reused, so the returned
        // pointer stays valid as long as the thread's engine.
        auto key = std::make_pair(font.fontName(), font.pointSize());
        auto it = descriptions_.find(key);
        if (it != descriptions_.end())
            return it->second;
        PangoFontDescription* d = pango_font_description_new();
        pango_font_description_set_family_static(d, kFamily);
        const std::string& n = font.fontName();
        PangoWeight weight = PANGO_WEIGHT_NORMAL;
        // The match is case-sensitive, so "Semibold" needs its own test beside "Bold". The first
        // match wins: a name with both "Bold" and "Light" becomes bold, and one with none of these
        // words stays normal.
        if (contains(n, "Bold") || contains(n, "Semibold") || contains(n, "SemiBold") ||
            contains(n, "Heavy") || contains(n, "Black"))
            weight = PANGO_WEIGHT_BOLD;
        else if (contains(n, "Medium"))
            weight = PANGO_WEIGHT_MEDIUM;
        else if (contains(n, "Light") || contains(n, "Thin"))
            weight = PANGO_WEIGHT_LIGHT;
        pango_font_description_set_weight(d, weight);
        if (contains(n, "Italic"))
            pango_font_description_set_style(d, PANGO_STYLE_ITALIC);
        // A size that is not finite becomes 0 and others are held to 0 to 4096, so the product
        // with PANGO_SCALE (1024) stays well inside an int. A size of 17 becomes 17408.
        const double size = std::isfinite(font.pointSize()) ? std::clamp(font.pointSize(), 0.0, 4096.0) : 0.0;
        pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
        descriptions_.emplace(key, d);
        return d;
    }

  private:
    PangoFontMap* map_ = nullptr;
    PangoContext* context_ = nullptr;
    FcCharSet* textCharacters_ = nullptr;
    std::map<std::pair<std::string, CGFloat>, PangoFontDescription*> descriptions_;
};

Engine& engine() {
    thread_local Engine e;
    return e;
}

// Valid UTF-8: each invalid byte becomes U+FFFD.
std::string sanitized(std::string_view text) {
    // Pango expects valid UTF-8, and the character stepping elsewhere relies on it too.
    if (isValidUTF8(text))
        return std::string(text);
    std::string out;
    for (char32_t c : decodeUTF8(text))
        out += encodeUTF8(c);
    return out;
}

// Maps 0 to 1 onto 0 to 65535: 0.5 gives 32768. Values outside the range are clamped and NaN or
// infinity becomes 0, so the cast cannot overflow.
guint16 channel(double v) {
    return static_cast<guint16>(std::lround(std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 1.0) * 65535));
}

// Applies the attribute to the bytes [start, end) of the joined text. The list takes ownership of
// the attribute, so the caller must not use or free it afterwards.
void insert(PangoAttrList* list, PangoAttribute* a, std::size_t start, std::size_t end) {
    a->start_index = static_cast<guint>(start);
    a->end_index = static_cast<guint>(end);
    pango_attr_list_insert(list, a);
}

}  // namespace

NSTextLayout::NSTextLayout(const std::string& text, const UIFont& font, const Options& options)
    : NSTextLayout(NSAttributedString(text), font, options) {}

NSTextLayout::NSTextLayout(const NSAttributedString& text, const UIFont& defaultFont,
                           const Options& options) {
    Engine& e = engine();
    // The layout refers to this thread's context, so it must be measured and drawn on the thread
    // that built it.
    layout_ = pango_layout_new(e.context());
    pango_layout_set_font_description(layout_, e.description(defaultFont));
    std::string all;
    PangoAttrList* attrs = pango_attr_list_new();
    std::optional<NSTextAlignment> alignment;
    for (const auto& run : text.runs()) {
        // Offsets are taken after sanitizing because replacement changes the length: an invalid
        // byte grows into the three bytes of U+FFFD, so offsets into the original text would shift
        // every later attribute.
        const std::size_t start = all.size();
        all += sanitized(run.text);
        const std::size_t end = all.size();
        // Running totals: runs "ab", "" and "cd" give 2, 2, 4. An empty run repeats the end before
        // it, which runAt and firstCharacterOfRun both rely on.
        runEnds_.push_back(end);
        const NSAttributes& a = run.attributes;
        // Alignment holds for the whole layout, so the first run that names one decides, and it
        // takes precedence over the options.
        if (!alignment && a.alignment)
            alignment = a.alignment;
        if (a.font)
            insert(attrs, pango_attr_font_desc_new(e.description(*a.font)), start, end);
        if (a.foregroundColor) {
            const auto c = a.foregroundColor->cgColor();
            insert(attrs, pango_attr_foreground_new(channel(c.red), channel(c.green), channel(c.blue)), start,
                   end);
            // Pango reads an alpha of 0 as "not set" and would draw with the surrounding alpha, so
            // a fully clear colour uses 1 of 65535 instead.
            insert(attrs, pango_attr_foreground_alpha_new(std::max<guint16>(1, channel(c.alpha))), start,
                   end);
        }
        if (a.backgroundColor) {
            const auto c = a.backgroundColor->cgColor();
            insert(attrs, pango_attr_background_new(channel(c.red), channel(c.green), channel(c.blue)), start,
                   end);
            insert(attrs, pango_attr_background_alpha_new(std::max<guint16>(1, channel(c.alpha))), start,
                   end);
        }
        // Letter spacing is in Pango units: a kern of 1.5 becomes 1536.
        if (a.kern && std::isfinite(*a.kern))
            insert(attrs, pango_attr_letter_spacing_new(static_cast<int>(std::lround(*a.kern * PANGO_SCALE))),
                   start, end);
        if (a.underline && *a.underline)
            insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), start, end);
    }
    const bool wraps = isWrapWidth(options.width);
    // Words broken between characters get no hyphen (text that does not wrap breaks only at "\n").
    if (wraps)
        insert(attrs, pango_attr_insert_hyphens_new(FALSE), 0, all.size());
    pango_layout_set_text(layout_, all.data(), static_cast<int>(all.size()));
    pango_layout_set_attributes(layout_, attrs);
    pango_attr_list_unref(attrs);

    if (wraps) {
        // The cap of one million keeps the scaled width at 1,024,000,000, below the largest int.
        pango_layout_set_width(layout_, static_cast<int>(std::min(options.width, 1.0e6) * PANGO_SCALE));
        // Lines break between words first, and inside a word when it does not fit on a line by
        // itself.
        pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
    }
    // Ellipsizing needs a width to measure against, so text that does not wrap is not truncated
    // here.
    if (wraps && options.truncation != Truncation::none && options.maximumLines > 0) {
        pango_layout_set_ellipsize(layout_, options.truncation == Truncation::head ? PANGO_ELLIPSIZE_START
                                            : options.truncation == Truncation::middle
                                                ? PANGO_ELLIPSIZE_MIDDLE
                                                : PANGO_ELLIPSIZE_END);
        // A negative height is a number of lines, and Pango counts it for each paragraph, not for
        // the whole text. The total is therefore capped again after collectLines.
        pango_layout_set_height(layout_, -options.maximumLines);
    }
    // Justified text sets a separate flag and keeps the default alignment; the remaining cases
    // need no call.
    switch (alignment.value_or(options.alignment)) {
        case NSTextAlignment::center:
            pango_layout_set_alignment(layout_, PANGO_ALIGN_CENTER);
            break;
        case NSTextAlignment::right:
            pango_layout_set_alignment(layout_, PANGO_ALIGN_RIGHT);
            break;
        case NSTextAlignment::justified:
            pango_layout_set_justify(layout_, TRUE);
            break;
        default:
            break;
    }
    // (Counting the lines lays the text out.)
    if (pango_layout_get_line_count(layout_) > 0 && pango_layout_is_ellipsized(layout_)) {
        truncated_ = true;
        // Text drawn wholly with the text family keeps Pango's own ellipsis. Otherwise the
        // layout's text is replaced, which must happen before the lines are collected.
        if (e.fallsBack(all))
            truncateByCharacters(options);
    }
    collectLines();
    // Catches what the height per paragraph lets through: "a\nb\nc" with a maximum of 2 has three
    // paragraphs of one line, and the third is dropped here. The size below then covers the lines
    // that are left.
    if (options.maximumLines > 0 && lines_.size() > static_cast<std::size_t>(options.maximumLines))
        lines_.resize(static_cast<std::size_t>(options.maximumLines));
    for (const auto& l : lines_) {
        size_.width = std::max(size_.width, l.width);
        size_.height += l.height;
    }
}

NSTextLayout::~NSTextLayout() {
    if (layout_)
        g_object_unref(layout_);
}

// Truncates by hand: wraps the full text, finds where the last shown line starts, searches for the
// most characters that fit beside "…", and puts the shortened text back into layout_. Expects a
// layout with a wrapping width and a line limit, as the constructor ensures.
void NSTextLayout::truncateByCharacters(const Options& options) {
    const std::string text = pango_layout_get_text(layout_);
    PangoAttrList* attrs = pango_attr_list_ref(pango_layout_get_attributes(layout_));
    // The whole text as it wraps: the last shown line and what follows it is the part to truncate.
    pango_layout_set_ellipsize(layout_, PANGO_ELLIPSIZE_NONE);
    pango_layout_set_height(layout_, -1);
    // With a limit of 2 and five wrapped lines, this is the start of the second line. The smaller
    // of the two counts keeps the index inside the layout.
    const int shown = std::max(1, options.maximumLines);
    const int count = pango_layout_get_line_count(layout_);
    const std::size_t start = static_cast<std::size_t>(
        pango_layout_get_line_readonly(layout_, std::min(shown, count) - 1)->start_index);
    // The places between characters as a reader sees them, from the line's start to the text's end.
    std::vector<std::size_t> cuts;
    int attributeCount = 0;
    const PangoLogAttr* logAttrs = pango_layout_get_log_attrs_readonly(layout_, &attributeCount);
    std::size_t at = 0;
    // Pango gives one entry per code point plus one for the end, so the byte offset advances in
    // step with i. An emoji joined from several code points has no cursor position inside it and
    // is kept or dropped whole. The end is recorded before the loop stops.
    for (int i = 0; i < attributeCount; ++i) {
        if (at >= start && logAttrs[i].is_cursor_position)
            cuts.push_back(at);
        if (at >= text.size())
            break;
        at = static_cast<std::size_t>(g_utf8_next_char(text.data() + at) - text.data());
    }
    // n characters have n + 1 boundaries.
    const std::size_t characters = cuts.empty() ? 0 : cuts.size() - 1;
    const char* ellipsis = "…";
    const std::size_t ellipsisSize = std::strlen(ellipsis);
    // Turns a number of kept characters into the byte range to remove. With 10 characters and 5
    // kept, middle truncation keeps 3 in front and 2 behind, so it removes cuts[3] to cuts[8];
    // head removes cuts[0] to cuts[5], and tail cuts[5] to cuts[10].
    const auto edge = [&](std::size_t kept) -> std::pair<std::size_t, std::size_t> {
        const std::size_t front = options.truncation == Truncation::head     ? 0
                                  : options.truncation == Truncation::middle ? (kept + 1) / 2
                                                                             : kept;
        return {cuts[front], cuts[characters - (kept - front)]};
    };
    // The text of the line alone with [from, to) replaced by "…", its attributes moved along.
    const auto setCut = [&](PangoLayout* layout, std::size_t from, std::size_t to, std::size_t lineStart) {
        const std::string cut = text.substr(lineStart, from - lineStart) + ellipsis + text.substr(to);
        // Works on a copy because the updates change the list and the search starts each try from
        // the original attributes.
        PangoAttrList* moved = pango_attr_list_copy(attrs);
        // The cut is applied before the text ahead of the line is removed, while `from` and `to`
        // still match the original offsets.
        pango_attr_list_update(moved, static_cast<int>(from), static_cast<int>(to - from),
                               static_cast<int>(ellipsisSize));
        pango_attr_list_update(moved, 0, static_cast<int>(lineStart), 0);
        pango_layout_set_text(layout, cut.data(), static_cast<int>(cut.size()));
        pango_layout_set_attributes(layout, moved);
        pango_attr_list_unref(moved);
    };
    // The most characters kept whose line fits the width: a line narrower for fewer, found by halving.
    PangoLayout* line = pango_layout_copy(layout_);
    // Without a width the trial does not wrap, so its measured width can be compared with the
    // limit.
    pango_layout_set_width(line, -1);
    const int limit = static_cast<int>(std::min(options.width, 1.0e6) * PANGO_SCALE);
    std::size_t low = 0, high = characters;  // `low` fits (or nothing does), `high` does not
    // With 10 characters of which 6 fit, the tries are 5 (fits), 7 (too wide) and 6 (fits), ending
    // with low 6 and high 7. A single character skips the loop and leaves "…" alone.
    while (characters > 0 && high - low > 1) {
        const std::size_t mid = (low + high) / 2;
        const auto [from, to] = edge(mid);
        setCut(line, from, to, start);
        int width = 0;
        pango_layout_get_size(line, &width, nullptr);
        (width <= limit ? low : high) = mid;
    }
    g_object_unref(line);
    // Line start 0 keeps the earlier lines in front of the cut. Without characters to cut, the
    // wrapped text stays as it is and the constructor's line limit shortens it.
    if (characters > 0) {
        const auto [from, to] = edge(low);
        setCut(layout_, from, to, 0);
    }
}

// Copies each laid-out line into lines_, with trailing spaces and newlines removed from its text
// and width. A blank line keeps its height and gets width 0, so it still adds to the total.
void NSTextLayout::collectLines() {
    const char* text = pango_layout_get_text(layout_);
    PangoLayoutIter* iter = pango_layout_get_iter(layout_);
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        int top = 0, bottom = 0;
        pango_layout_iter_get_line_yrange(iter, &top, &bottom);
        std::size_t start = static_cast<std::size_t>(line->start_index);
        std::size_t end = start + static_cast<std::size_t>(line->length);
        while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\n'))
            --end;
        NSTextLine out;
        // In floating point: a font's odd metrics can put the two ends further apart than an int holds.
        out.height = (static_cast<CGFloat>(bottom) - static_cast<CGFloat>(top)) / PANGO_SCALE;
        PangoRectangle ink{}, logical{};
        pango_layout_line_get_extents(line, &ink, &logical);
        out.width = static_cast<CGFloat>(logical.width) / PANGO_SCALE;
        // Measures from the line's start to the end of the trimmed text. The absolute value covers
        // right-to-left text, where the end lies to the left of the start.
        if (end < start + static_cast<std::size_t>(line->length) && end > start) {
            // Trailing spaces take no room.
            int x0 = 0, x1 = 0;
            pango_layout_line_index_to_x(line, line->start_index, FALSE, &x0);
            pango_layout_line_index_to_x(line, static_cast<int>(end), FALSE, &x1);
            out.width = static_cast<CGFloat>(std::abs(x1 - x0)) / PANGO_SCALE;
        } else if (end == start) {
            out.width = 0;
        }
        // Pango's own ellipsis is not in the layout's text, so no byte index can measure it; the
        // full extent of the line includes it.
        if (pango_layout_is_ellipsized(layout_))
            out.width = static_cast<CGFloat>(logical.width) / PANGO_SCALE;
        out.text = std::string(text + start, end - start);
        lines_.push_back(std::move(out));
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
}

void NSTextLayout::draw(CoreGraphics::CGContext& context, CGPoint origin,
                        const CoreGraphics::CGColor& colour) const {
    cairo_t* cr = context.native();
    if (!cr || !layout_ || lines_.empty() || !std::isfinite(origin.x) || !std::isfinite(origin.y))
        return;
    cairo_save(cr);
    // Lines past the limit are not drawn.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    // The clip limits the height alone and keeps the current horizontal extent, so glyphs that
    // reach past the sides of the text are not cut by it.
    cairo_rectangle(cr, x1, origin.y, x2 - x1, size_.height);
    cairo_clip(cr);
    cairo_set_source_rgba(cr, colour.red, colour.green, colour.blue, colour.alpha);
    // Must follow cairo_clip, which clears the path and the current point with it.
    cairo_move_to(cr, origin.x, origin.y);
    const double alpha = context.alpha();
    if (alpha >= 1) {
        pango_cairo_show_layout(cr, layout_);
    } else if (alpha > 0) {
        // Draws at full strength into a group and fades the result once. Fading the parts one by
        // one would let overlaps show: two layers at 0.5 add up to 0.75. An alpha of 0 or less
        // draws nothing.
        cairo_push_group(cr);
        pango_cairo_show_layout(cr, layout_);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
}

std::optional<std::size_t> NSTextLayout::runAt(CGPoint point) const {
    // After truncation the layout's text may no longer match runEnds_, so no run is reported. The
    // height test shuts out lines that are laid out but past the limit.
    if (!layout_ || truncated_ || !std::isfinite(point.x) || !std::isfinite(point.y) || point.y < 0 ||
        point.y >= size_.height)
        return std::nullopt;
    int index = 0, trailing = 0;
    // Clamped first so that a far-off point does not overflow the int.
    const auto units = [](CGFloat v) {
        return static_cast<int>(std::lround(std::clamp(v, -1.0e6, 1.0e6) * PANGO_SCALE));
    };
    if (!pango_layout_xy_to_index(layout_, units(point.x), units(point.y), &index, &trailing))
        return std::nullopt;
    // Finds the first run that ends after the byte. With ends 2, 2, 4, index 1 gives run 0 and
    // index 2 gives run 2, passing over the empty run.
    const auto run = std::upper_bound(runEnds_.begin(), runEnds_.end(), static_cast<std::size_t>(index));
    if (run == runEnds_.end())
        return std::nullopt;
    return static_cast<std::size_t>(run - runEnds_.begin());
}

std::optional<CGRect> NSTextLayout::firstCharacterOfRun(std::size_t run) const {
    if (!layout_ || truncated_ || run >= runEnds_.size())
        return std::nullopt;
    // A run starts where the one before it ends; equal offsets mean an empty run, which has no
    // character to locate.
    const std::size_t start = run == 0 ? 0 : runEnds_[run - 1];
    if (start >= runEnds_[run])
        return std::nullopt;
    PangoRectangle box;
    pango_layout_index_to_pos(layout_, static_cast<int>(start), &box);
    const CGRect rect{static_cast<CGFloat>(box.x) / PANGO_SCALE, static_cast<CGFloat>(box.y) / PANGO_SCALE,
                      std::abs(static_cast<CGFloat>(box.width)) / PANGO_SCALE,
                      static_cast<CGFloat>(box.height) / PANGO_SCALE};
    // The character may sit on a line past the limit, which is laid out but not drawn.
    if (rect.minY() >= size_.height)
        return std::nullopt;
    return rect;
}

bool NSTextLayout::isTruncated() const {
    return truncated_;
}

// Counts the glyphs of the shown lines. The iterator yields a null run at the end of each line,
// and counting those stops the walk before hidden lines.
int NSTextLayout::glyphCount() const {
    if (!layout_)
        return 0;
    int count = 0;
    const int shown = static_cast<int>(lines_.size());
    PangoLayoutIter* iter = pango_layout_get_iter(layout_);
    int line = 0;
    do {
        if (PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter))
            count += run->glyphs->num_glyphs;
        else
            ++line;  // the end of a line
    } while (line < shown && pango_layout_iter_next_run(iter));
    pango_layout_iter_free(iter);
    return count;
}

// Lays out an empty text, which still has one line with the font's height, and caches the result
// by name and size. The cache is per thread, like the engine, so it needs no lock.
CGFloat NSTextLayout::lineHeight(const UIFont& font) {
    thread_local std::map<std::pair<std::string, CGFloat>, CGFloat> cache;
    auto key = std::make_pair(font.fontName(), font.pointSize());
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    NSTextLayout probe(std::string(), font, {});
    const CGFloat h = probe.lines_.empty() ? 0 : probe.lines_.front().height;
    cache.emplace(key, h);
    return h;
}

}  // namespace UIKit
