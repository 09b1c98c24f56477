/*
 * Checks how images are decoded, named, sized and drawn, and how fonts enter the registry that
 * looks them up by name. Image pixels come from fixtures or from a drawing context, and sizes in
 * points are pixels divided by the scale. Fonts are registered either by name or from font bytes,
 * which pass through a data provider and a CGFont before the manager takes them. Named images,
 * registered fonts and the main bundle's resource path are shared, so a test relies on starting
 * without another test's entries.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "coregraphics/CGFont.h"
#include "coretext/CTFontManager.h"
#include "foundation/Bundle.h"
#include "support/TestSupport.h"
#include "uikit/UIFont.h"
#include "uikit/UIGraphics.h"
#include "uikit/UIImage.h"

using namespace UIKit;
using lvt::testing::fixturePath;
using lvt::testing::readFixture;

TEST(Image, DecodesPNGWithStraightRGBAPixels) {
    auto image = UIImage::fromData(readFixture("uikit/pixels.png"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (CGSize{3, 2}));
    EXPECT_EQ(image->scale(), 1);
    auto cg = image->cgImage();
    EXPECT_EQ(cg->pixel(0, 0), (CoreGraphics::CGColor{1, 0, 0, 1}));
    EXPECT_EQ(cg->pixel(2, 0), (CoreGraphics::CGColor{0, 0, 1, 1}));
    EXPECT_EQ(cg->pixel(0, 1).alpha, 0);
    EXPECT_NEAR(cg->pixel(1, 1).alpha, 128 / 255.0, 1e-9);
}

TEST(Image, FileNameScaleSuffixGivesPointSize) {
    auto image = UIImage::fromFile(fixturePath("uikit/icon@2x.png"));
    ASSERT_TRUE(image);
    // The scale comes from the @2x in the name, so 4 pixels across become 2 points.
    EXPECT_EQ(image->scale(), 2);
    EXPECT_EQ(image->size(), (CGSize{2, 2}));
    EXPECT_EQ(image->cgImage()->width(), 4);
}

TEST(Image, DecodesJPEG) {
    auto image = UIImage::fromFile(fixturePath("uikit/photo.jpg"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (CGSize{8, 6}));
    auto p = image->cgImage()->pixel(4, 3);
    // JPEG is lossy, so the colour is checked with bounds instead of exact values.
    EXPECT_GT(p.blue, 0.9);
    EXPECT_LT(p.red, 0.1);
}

TEST(Image, NonImagesGiveNone) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string png = readFixture("uikit/pixels.png");
    for (const auto& c : std::vector<Case>{{"empty", ""},
                                           {"text", "<html>not an image</html>"},
                                           {"gif header", readFixture("uikit/notanimage.bin")},
                                           {"truncated png", png.substr(0, 20)}}) {
        EXPECT_FALSE(UIImage::fromData(c.bytes)) << c.name;
    }
    EXPECT_FALSE(UIImage::fromFile(fixturePath("uikit/missing.png")));
    // A header claiming 20000 x 20000 pixels is refused before any decoding.
    std::string huge = png;
    // In a PNG, width and height are two big-endian 32-bit numbers at bytes 16 to 23, after the
    // 8-byte signature and the header chunk's length and type. 0x4E20 is 20000. The length 8 is
    // passed because the literal starts with a zero byte and would otherwise give an empty string.
    huge.replace(16, 8, std::string("\x00\x00\x4E\x20\x00\x00\x4E\x20", 8));
    EXPECT_FALSE(UIImage::fromData(huge));
}

TEST(Image, NamedRegistryAndUnknownNames) {
    EXPECT_FALSE(UIImage::named("ic_play"));
    auto image = std::make_shared<UIImage>(CGSize{24, 24}, 2);
    UIImage::registerNamed("ic_play", image);
    EXPECT_EQ(UIImage::named("ic_play"), image);
    EXPECT_FALSE(UIImage::named("../ic_play"));
}

TEST(Image, NamedImagesComeFromTheImagesFolderOfTheResources) {
    // The path belongs to the shared main bundle, so it is put back at the end; later tests would
    // otherwise look in this test's folder.
    const auto saved = Foundation::Bundle::main().resourcePath();
    const auto resources = lvt::testing::testDataFolder();
    Foundation::Bundle::main().setResourcePath(resources);
    std::filesystem::create_directories(resources / "images");
    std::filesystem::copy_file(fixturePath("uikit/icon@2x.png"), resources / "images" / "icon@2x.png");
    std::filesystem::copy_file(fixturePath("uikit/pixels.png"), resources / "pixels.png");
    struct Case {
        std::string name;
        bool found;
    };
    for (const Case& c : std::vector<Case>{{"icon", true},
                                           {"icon.png", true},  // a name may carry its type
                                           {"icon.jpg", false},
                                           {"pixels", false}}) {  // outside the images folder
        auto image = UIImage::named(c.name);
        EXPECT_EQ(image != nullptr, c.found) << c.name;
        if (image) {
            EXPECT_EQ(image->scale(), 2) << c.name;
            EXPECT_EQ(image->size(), (CGSize{2, 2})) << c.name;
        }
    }
    Foundation::Bundle::main().setResourcePath(saved);
}

TEST(Image, ContextDrawsAnImageAtANewSize) {
    auto icon = UIImage::fromFile(fixturePath("uikit/icon@2x.png"));
    UIGraphicsBeginImageContextWithOptions({20, 20}, false, 1);
    icon->draw({0, 0, 20, 20});
    // The picture has to be taken while the context is still current, before the end call removes
    // it.
    auto thumb = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    EXPECT_FALSE(UIGraphicsGetCurrentContext());
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->size(), (CGSize{20, 20}));
    // The icon is 4 pixels wide and each now covers 5, so x 5 falls in its second column and x 15
    // in its fourth.
    EXPECT_EQ(thumb->cgImage()->pixel(5, 5).alpha, 1);
    EXPECT_EQ(thumb->cgImage()->pixel(15, 5).alpha, 0);
}

TEST(Image, MaskClipFillsTheShapeWithOneColour) {
    // What icon tinting does: a fill clipped to the image as a mask, one pixel per point.
    auto icon = UIImage::fromFile(fixturePath("uikit/icon@2x.png"));
    CoreGraphics::CGContext ctx(icon->size(), 1);
    ctx.clip({{0, 0}, icon->size()}, icon->cgImage());
    ctx.setFillColor({1, 0, 0, 1});
    ctx.fill({{0, 0}, icon->size()});
    auto out = ctx.makeImage();
    // 2 points at scale 1 make 2 pixels, although the mask itself is 4 pixels wide.
    EXPECT_EQ(out->width(), 2);
    EXPECT_EQ(out->pixel(0, 0), (CoreGraphics::CGColor{1, 0, 0, 1}));
    EXPECT_EQ(out->pixel(1, 1).alpha, 0);
}

TEST(Font, RegistryKnowsSystemAndRegisteredNamesOnly) {
    EXPECT_TRUE(UIFont::named("SFProDisplay-Regular", 14));
    EXPECT_TRUE(UIFont::named("SFProDisplay-Bold", 14));
    EXPECT_FALSE(UIFont::named("Montserrat-Regular", 14));
    EXPECT_TRUE(UIFont::registerFont("Montserrat-Regular"));
    EXPECT_FALSE(UIFont::registerFont("Montserrat-Regular"));
    auto font = UIFont::named("Montserrat-Regular", 14);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->pointSize(), 14);
    EXPECT_EQ(font->withSize(20).fontName(), "Montserrat-Regular");
    EXPECT_EQ(font->lineHeight(), UIFont::systemFont(14).lineHeight());  // one shipped family
}

// The test before this one registers the same name, so when they run in the order written, a
// registration that outlived its test would show here.
TEST(Font, RegistryIsResetBetweenTests) {
    EXPECT_FALSE(UIFont::isRegistered("Montserrat-Regular"));
}

namespace {
// A minimal sfnt file whose 'name' table holds one PostScript name record (Windows, UTF-16BE).
std::string fontFile(const std::string& postScriptName) {
    // High byte first, as sfnt files store their numbers.
    auto u16 = [](std::string& s, unsigned v) {
        s.push_back(static_cast<char>(v >> 8));
        s.push_back(static_cast<char>(v & 0xFF));
    };
    auto u32 = [&](std::string& s, unsigned v) {
        u16(s, v >> 16);
        u16(s, v & 0xFFFF);
    };
    std::string name;
    u16(name, 0);   // format
    u16(name, 1);   // records
    // 6 bytes of table header and one 12-byte record.
    u16(name, 18);  // string storage offset
    // Platform, encoding, language, name id, length in bytes and offset into the strings. Two
    // bytes a character make 42 for the 21 of SourceSansPro-Regular.
    for (unsigned v : {3u, 1u, 0x409u, 6u, static_cast<unsigned>(postScriptName.size() * 2), 0u})
        u16(name, v);
    for (char c : postScriptName)
        u16(name, static_cast<unsigned char>(c));
    std::string file;
    u32(file, 0x00010000);
    u16(file, 1);
    for (int i = 0; i < 3; ++i)
        u16(file, 0);
    file += "name";
    u32(file, 0);
    // The table starts after the 12-byte file header and its one 16-byte directory entry.
    u32(file, 28);
    u32(file, static_cast<unsigned>(name.size()));
    return file + name;
}
}  // namespace

TEST(Font, FontFilesRegisterOncePerPostScriptName) {
    auto font = CoreGraphics::CGFont::create(CoreGraphics::CGDataProvider(fontFile("SourceSansPro-Regular")));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->postScriptName(), "SourceSansPro-Regular");
    std::string error;
    EXPECT_TRUE(CoreText::CTFontManagerRegisterGraphicsFont(font, &error));
    EXPECT_TRUE(UIFont::named("SourceSansPro-Regular", 13));
    EXPECT_FALSE(CoreText::CTFontManagerRegisterGraphicsFont(font, &error));
    EXPECT_NE(error.find("already"), std::string::npos);

    // Cut at 30 bytes, the last file keeps its 28-byte front and only 2 bytes of the name table it
    // announces.
    for (const std::string& bytes : {std::string("not a font"), readFixture("uikit/pixels.png"),
                                     fontFile("SourceSansPro-Regular").substr(0, 30)})
        EXPECT_FALSE(CoreGraphics::CGFont::create(CoreGraphics::CGDataProvider(bytes)));
    EXPECT_FALSE(CoreText::CTFontManagerRegisterGraphicsFont(nullptr, &error));
}
