// One 375 x 667 screen at scale 2 with a twelve-row song table (a cover and two lines of text a row),
// drawn through the view tree, against the same rectangles, images and texts drawn with bare cairo and
// pango calls with the options the drawing context and the text engine set (smooth filtering with the
// picture's edge padded, grey antialiasing, unhinted outlines and metrics, unrounded glyph positions).
// A run draws the screen twenty times, in processor time.
// A web page of 2 MB with 1,000 scripts among its paragraphs, converted into the page the web view lays
// out, against libxml2's own parse of it into a document (goal: at most twice its time).

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <fontconfig/fontconfig.h>
#include <libxml/HTMLparser.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include "Comparison.h"

#include <filesystem>
#include <string>

#include "foundation/Bundle.h"
#include "uikit/HTMLTextImporter.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UITableView.h"
#include "uikit/UITableViewCell.h"
#include "uikit/UIWindow.h"

using namespace UIKit;

namespace {

// Twelve rows of 52 make 624, which fits the table's height of 647, so all rows are on screen and
// the bare side has to draw all of them too.
constexpr int rows = 12;
constexpr double rowHeight = 52;
// The bare side writes its picture size out as 750 x 1334, which is 375 x 667 times this scale;
// change them together.
constexpr double scale = 2;

std::string title(int row) {
    return std::to_string(row + 1) + ". Bài hát yêu thích số " + std::to_string(row + 1);
}
std::string artist(int row) {
    return row % 2 ? "Sơn Tùng M-TP" : "Mỹ Tâm";
}
// Covers alternate by row: rows 0 and 2 give cover-1.png, row 1 gives cover-2.png.
std::filesystem::path coverPath(int row) {
    return std::filesystem::path(LVT_CATALOGUE_DIR) / "static/images/covers" /
           ("cover-" + std::to_string(row % 2 + 1) + ".png");
}

// Feeds the table the same titles, artists and covers that bareFrame draws, so a change to a
// frame, font size or text here needs the same change there.
class Songs : public UITableViewDataSource {
  public:
    std::shared_ptr<UIImage> covers[2] = {UIImage::fromFile(coverPath(0)), UIImage::fromFile(coverPath(1))};
    long numberOfRowsInSection(UITableView&, long) override { return rows; }
    std::shared_ptr<UITableViewCell> cellForRowAt(UITableView& table, const IndexPath& path) override {
        auto cell = table.dequeueReusableCell("song");
        auto content = cell->contentView();
        // Only a cell with empty content gets its views; a reused one already has them and would
        // otherwise gather a second set. The picture goes in first, then the title at y 8 in size
        // 15, then the artist at y 28 in size 12.
        if (content->subviews().empty()) {
            auto art = make<UIImageView>(CGRect{16, 6, 40, 40});
            art->setContentMode(UIViewContentMode::scaleAspectFill);
            art->setClipsToBounds(true);
            content->addSubview(art);
            for (double y : {8.0, 28.0}) {
                auto l = make<UILabel>(CGRect{68, y, 290, 18});
                l->setFont(UIFont::systemFont(y < 10 ? 15 : 12));
                content->addSubview(l);
            }
        }
        const int row = static_cast<int>(path.row);
        // These casts are unchecked and rely on the order in which the views were added: 0 the
        // picture, 1 the title, 2 the artist.
        std::static_pointer_cast<UIImageView>(content->subviews()[0])->setImage(covers[row % 2]);
        std::static_pointer_cast<UILabel>(content->subviews()[1])->setText(title(row));
        std::static_pointer_cast<UILabel>(content->subviews()[2])->setText(artist(row));
        return cell;
    }
};

// Builds the screen ready to draw. The class is registered under the name cellForRowAt dequeues,
// and the layout at the end runs here so that it stays out of the timed frames.
std::shared_ptr<UIWindow> songScreen(const std::shared_ptr<Songs>& songs) {
    auto window = make<UIWindow>(CGRect{0, 0, 375, 667});
    window->setBackgroundColor(UIColor::white());
    auto table = make<UITableView>(CGRect{0, 20, 375, 647});
    table->registerClass<UITableViewCell>("song");
    table->setRowHeight(rowHeight);
    table->setDataSource(songs);
    window->addSubview(table);
    table->reloadData();
    window->layoutIfNeeded();
    return window;
}

constexpr int kFrames = 20;

// The picture left in the context's own surface, as the bare calls leave it.
double viewTreeRender() {
    // Both statics are made on the first call, before the clock starts. The data source comes
    // first, so it also outlives the window at exit.
    static auto songs = std::make_shared<Songs>();
    static auto window = songScreen(songs);
    return lvt::bench::cpuSeconds([&] {
        for (int i = 0; i < kFrames; ++i) {
            // A new context for each frame matches the new surface bareFrame makes, so both sides
            // pay for allocating and clearing the picture.
            CoreGraphics::CGContext context(window->bounds().size, scale);
            window->layer()->render(context);
            benchmark::DoNotOptimize(context.native());
        }
    });
}

// What the window hands out: the picture as straight RGBA.
double viewTreeSnapshot() {
    static auto songs = std::make_shared<Songs>();
    static auto window = songScreen(songs);
    // Divided by the frame count, so this is seconds for one frame, while viewTreeRender returns
    // the total of all twenty.
    return lvt::bench::cpuSeconds([&] {
               for (int i = 0; i < kFrames; ++i)
                   benchmark::DoNotOptimize(window->snapshot(scale));
           }) /
           kFrames;
}

cairo_surface_t* loadCover(int row) {
    return cairo_image_surface_create_from_png(coverPath(row).c_str());
}

// The bare side's fonts, contexts and covers, made once.
struct BareText {
    BareText() {
        map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        // The configuration starts empty and receives only the app's own .ttf files, so "Noto
        // Sans" is looked up among those and not among the fonts installed on the machine.
        FcConfig* config = FcConfigCreate();
        for (const auto& entry :
             std::filesystem::directory_iterator(Foundation::Bundle::main().resourcePath() / "fonts"))
            if (entry.path().extension() == ".ttf")
                FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(entry.path().c_str()));
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
        // The font map holds its own reference to the configuration, so this gives up only the one
        // made here.
        FcConfigDestroy(config);
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 72);
        context = pango_font_map_create_context(map);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(context, FALSE);
        big = pango_font_description_from_string("Noto Sans");
        // Absolute sizes are in Pango units, 1024 to one unit of the drawing: 15 becomes 15360.
        // The sizes 15 and 12 match the labels' fonts.
        pango_font_description_set_absolute_size(big, 15 * PANGO_SCALE);
        small = pango_font_description_copy(big);
        pango_font_description_set_absolute_size(small, 12 * PANGO_SCALE);
        covers[0] = loadCover(0);
        covers[1] = loadCover(1);
    }
    PangoFontMap* map;
    PangoContext* context;
    PangoFontDescription* big;
    PangoFontDescription* small;
    cairo_surface_t* covers[2];
};

// Draws one whole frame from nothing: white ground, then for each row the clipped cover and its
// two texts. Coordinates are in points because of the scale set at the start.
void bareFrame(const BareText& bare) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 750, 1334);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (int row = 0; row < rows; ++row) {
        // The table starts at y 20, so row 3 begins at 20 + 3 * 52 = 176.
        const double top = 20 + row * rowHeight;
        // The clip and the cover's own scaling must be undone before the texts, which are placed
        // in the screen's coordinates.
        cairo_save(cr);
        cairo_rectangle(cr, 16, top + 6, 40, 40);
        cairo_clip(cr);
        cairo_surface_t* cover = bare.covers[row % 2];
        const double w = cairo_image_surface_get_width(cover), h = cairo_image_surface_get_height(cover);
        // The larger ratio fills the square, as scaleAspectFill does. A 600 x 300 cover gets k =
        // 40 / 300, is drawn 80 x 40 around the centre x of 36, and loses 20 on each side to the
        // clip.
        const double k = std::max(40 / w, 40 / h);
        cairo_translate(cr, 36 - w * k / 2, top + 26 - h * k / 2);
        cairo_scale(cr, k, k);
        cairo_set_source_surface(cr, cover, 0, 0);
        // Filter and extend belong to the pattern that setting the source has just created, so
        // they must come after it.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_paint(cr);
        cairo_restore(cr);
        int line = 0;
        for (const auto& [text, font] :
             {std::pair{title(row), bare.big}, std::pair{artist(row), bare.small}}) {
            // A new layout for each text in each frame keeps the shaping of the text within the
            // measured time.
            PangoLayout* layout = pango_layout_new(bare.context);
            pango_layout_set_font_description(layout, font);
            pango_layout_set_text(layout, text.c_str(), -1);
            pango_layout_set_width(layout, 290 * PANGO_SCALE);
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
            cairo_set_source_rgb(cr, 0, 0, 0);
            // The first text goes at 8 below the row's top and the second at 28, the labels' own
            // positions.
            cairo_move_to(cr, 68, top + (line++ ? 28 : 8));
            pango_cairo_show_layout(cr, layout);
            g_object_unref(layout);
        }
    }
    cairo_destroy(cr);
    benchmark::DoNotOptimize(surface);
    cairo_surface_destroy(surface);
}

double bareCairoAndPango() {
    // Loading fonts and covers happens once, before the clock starts.
    static const BareText bare;
    return lvt::bench::cpuSeconds([&] {
        for (int i = 0; i < kFrames; ++i)
            bareFrame(bare);
    });
}

// 2 MB: 1,000 paragraphs, each with a link and a script.
const std::string& scriptedPage() {
    static const std::string page = [] {
        std::string html = "<!DOCTYPE html><html><head><title>Giới thiệu</title></head><body>";
        // Each script is 1,931 bytes, so a thousand give most of the 2 MB. The "<" in the code,
        // like the ">" in the link's title, must be read as plain text and not as part of a tag.
        const std::string code = "var x = '" + std::string(1900, 'x') + "'; if (a < b) { c(); }";
        for (int i = 0; i < 1000; ++i)
            html += "<p>Đoạn " + std::to_string(i) + ": nghe nhạc mọi lúc, mọi nơi, <b>miễn phí</b> với " +
                    "<a href=\"/bai-" + std::to_string(i) +
                    "\" title=\"a > b\">bài hát</a> &amp; video.</p>" + "<script>" + code + "</script>";
        html += "</body></html>";
        return html;
    }();
    return page;
}

double pageConverted() {
    // Fetched before timing, since the first call builds the page; both sides then read the same
    // string.
    const auto& page = scriptedPage();
    return lvt::bench::cpuSeconds([&] {
        auto converted = HTMLTextImporter::convertPage(page, 16);
        benchmark::DoNotOptimize(converted);
    });
}

double bareHTMLParse() {
    const auto& page = scriptedPage();
    return lvt::bench::cpuSeconds([&] {
        htmlDocPtr document =
            htmlReadMemory(page.data(), static_cast<int>(page.size()), nullptr, "UTF-8",
                           HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
        benchmark::DoNotOptimize(document);
        // Freeing the document is timed as well, just as the converted page is destroyed inside
        // its own timed block.
        xmlFreeDoc(document);
    });
}

}  // namespace

int main(int argc, char** argv) {
    lvt::bench::add({"drawing: a song-list screen", viewTreeRender, bareCairoAndPango, 1.3});
    // Has no bare counterpart: an empty function and a limit of 0 stand in its place.
    lvt::bench::add(
        {"drawing: a song-list screen to the window's pixels, one frame", viewTreeSnapshot, {}, 0});
    lvt::bench::add({"HTML: a 2 MB page with 1,000 scripts converted", pageConverted, bareHTMLParse, 2});
    return lvt::bench::runMain(argc, argv);
}
