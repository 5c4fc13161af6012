// Text shaping on the game's fonts, without a display: glyph counts and widths of
// non-Latin strings, the fallback face, and missing font files.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/render/text_shaper.h"

using namespace engine;

namespace {
bool none_missing(const ShapedRun& r) {
    for (const ShapedGlyph& g : r.glyphs)
        if (g.glyph == 0) return false;
    return !r.glyphs.empty();
}
bool left_to_right(const ShapedRun& r) {
    for (std::size_t i = 1; i < r.glyphs.size(); ++i)
        if (r.glyphs[i].x < r.glyphs[i - 1].x) return false;
    return true;
}
}  // namespace

TEST(TextShaper, ShapesNonLatinScriptsWithRealGlyphs) {
    TextShaper& t = TextShaper::shared();
    ASSERT_TRUE(t.ok()) << "the build copies the fonts into its fonts/ folder";
    struct Case {
        const char* what;
        std::string text;
        std::size_t glyphs;
        const char* font;  // the file that draws it
    };
    const Case cases[] = {
        {"Cyrillic, in the body face", "Привет", 6, "OpenSans-Regular.ttf"},
        {"Greek", "Ζόμπι", 5, "OpenSans-Regular.ttf"},
        // The second lam and alef join into one ligature glyph: six letters, five glyphs.
        {"Arabic, from the fallback", "السلام", 5, "DejaVuSans.ttf"},
        {"Hebrew, from the fallback", "שלום", 4, "DejaVuSans.ttf"},
        {"Chinese, from the CJK fallback", "僵尸来了", 4, "DroidSansFallbackFull.ttf"},
        {"Japanese kana", "ゾンビ", 3, "DroidSansFallbackFull.ttf"},
    };
    for (const Case& c : cases) {
        ShapedRun r = t.shape(c.text, 48.0f);
        EXPECT_EQ(r.glyphs.size(), c.glyphs) << c.what;
        EXPECT_TRUE(none_missing(r)) << c.what << ": no missing-glyph boxes";
        EXPECT_TRUE(left_to_right(r)) << c.what << ": glyphs come out in drawing order";
        for (const ShapedGlyph& g : r.glyphs) EXPECT_EQ(t.font_name(g.font), c.font) << c.what;
        // A plausible width: between a third and a whole line height per glyph.
        EXPECT_GT(r.width, 48.0f * 0.3f * static_cast<float>(c.glyphs)) << c.what;
        EXPECT_LT(r.width, 48.0f * 1.0f * static_cast<float>(c.glyphs)) << c.what;
        EXPECT_NEAR(t.width(c.text, 24.0f), r.width * 0.5f, 0.01f) << c.what << ": width scales with the size";
    }
}

TEST(TextShaper, MixedLinesTakeEachCharacterFromAFaceThatHasIt) {
    TextShaper& t = TextShaper::shared();
    ShapedRun r = t.shape("Wave 3: موجة", 32.0f);
    ASSERT_TRUE(none_missing(r));
    EXPECT_EQ(t.font_name(r.glyphs.front().font), "OpenSans-Regular.ttf");
    EXPECT_EQ(t.font_name(r.glyphs.back().font), "DejaVuSans.ttf");
    // Titles and numbers: the condensed display face is narrower than the body face.
    ShapedRun title = t.shape("MISSION COMPLETE", 48.0f, FontFace::Display);
    EXPECT_EQ(t.font_name(title.glyphs.front().font), "OpenSans-CondBold.ttf");
    EXPECT_LT(title.width, t.width("MISSION COMPLETE", 48.0f, FontFace::Body));
    EXPECT_TRUE(none_missing(t.shape("Волна", 48.0f, FontFace::Display)));
}

TEST(TextShaper, MissingFontFilesAreNamedAndTheNextFaceDraws) {
    TextShaper::Files f = TextShaper::default_files();
    const std::string fallback = f.fallback;
    f.body = "/nowhere/Body.ttf";
    f.display = "";
    {
        log::Capture cap;
        TextShaper t(f);
        EXPECT_TRUE(cap.contains("/nowhere/Body.ttf")) << "the missing file is named";
        EXPECT_TRUE(t.ok());
        ShapedRun r = t.shape("Ammo", 48.0f, FontFace::Display);
        ASSERT_EQ(r.glyphs.size(), 4u);
        EXPECT_EQ(t.font_name(r.glyphs[0].font), "DejaVuSans.ttf") << "both faces fall back";
    }
    f.fallback = "/nowhere/Fallback.ttf";
    f.more = {"/nowhere/Cjk.ttf"};
    log::Capture cap;
    TextShaper none(f);
    EXPECT_FALSE(none.ok());
    EXPECT_TRUE(cap.contains("no font could be read"));
    EXPECT_TRUE(none.shape("Ammo", 48.0f).glyphs.empty()) << "nothing to draw, and no crash";
    EXPECT_EQ(none.width("Ammo", 48.0f), 0.0f);
}

TEST(TextShaper, LinesWrapAtSpacesOrBetweenCjkCharacters) {
    TextShaper& t = TextShaper::shared();
    auto lines_of = [&](std::string_view s, float max_width) {
        std::vector<std::string> out;
        for (auto l : t.wrap(s, 24.0f, FontFace::Body, max_width)) out.emplace_back(s.substr(l.begin, l.end - l.begin));
        return out;
    };
    const float w = t.width("Tap fire to", 24.0f) + 1.0f;
    EXPECT_EQ(lines_of("Tap fire to shoot", w), (std::vector<std::string>{"Tap fire to", "shoot"}));
    EXPECT_EQ(lines_of("One\nTwo", 0.0f), (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(lines_of("Unbreakable", 10.0f), (std::vector<std::string>{"Unbreakable"})) << "a long word overflows";
    // Chinese has no spaces: the line breaks between characters, never before a comma.
    const std::string cjk = "点击开火射击，装填弹匣";
    const float four = t.width("点击开火", 24.0f) + 1.0f;
    std::vector<std::string> got = lines_of(cjk, four);
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[0], "点击开火");
    std::string joined;
    for (const auto& l : got) {
        EXPECT_LE(t.width(l, 24.0f), four) << l;
        EXPECT_NE(l.rfind("，", 0), 0u) << "a line starts with a comma";
        joined += l;
    }
    EXPECT_EQ(joined, cjk) << "nothing lost between lines";
}

// Lines holding Hebrew or Arabic come out in display order: the runs of each direction
// reordered, each shaped in its own direction, the line's start on the side its first
// strong letter reads from. Clusters are the byte offsets of the characters drawn,
// left to right.
TEST(TextShaper, RightToLeftLinesAreReorderedForDisplay) {
    TextShaper& t = TextShaper::shared();
    struct Case {
        const char* what;
        std::string text;
        bool rtl;
        std::vector<std::uint32_t> clusters;
    };
    const Case cases[] = {
        {"Hebrew then Latin: the Latin word stands on the left, read left to right", "שלום world", true,
         {9, 10, 11, 12, 13, 8, 6, 4, 2, 0}},
        {"Latin then Hebrew: the Hebrew word reversed at the end", "Wave 3: שלום", false,
         {0, 1, 2, 3, 4, 5, 6, 7, 14, 12, 10, 8}},
        {"numbers in a Hebrew line keep their order", "שלום 123", true, {9, 10, 11, 8, 6, 4, 2, 0}},
        {"a Latin line is left as it is", "Kills : 7", false, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        const ShapedRun r = t.shape(c.text, 32.0f);
        std::vector<std::uint32_t> got;
        for (const ShapedGlyph& g : r.glyphs) got.push_back(g.cluster);
        EXPECT_EQ(got, c.clusters) << c.what;
        EXPECT_EQ(r.rtl, c.rtl) << c.what;
        EXPECT_TRUE(none_missing(r)) << c.what;
        EXPECT_TRUE(left_to_right(r)) << c.what << ": pen positions grow left to right";
    }

    // Arabic: letters join (lam-alef becomes one glyph), drawn right to left, and the width
    // is that of the shaped glyphs, not of the letters set apart.
    const std::string salam = "السلام عليكم";  // 11 letters and a space
    const ShapedRun ar = t.shape(salam, 48.0f);
    EXPECT_TRUE(ar.rtl);
    EXPECT_EQ(ar.glyphs.size(), 11u);
    EXPECT_TRUE(none_missing(ar));
    for (std::size_t i = 1; i < ar.glyphs.size(); ++i)
        EXPECT_LT(ar.glyphs[i].cluster, ar.glyphs[i - 1].cluster) << "the first letter is drawn last, on the right";
    float apart = 0.0f;
    for (std::size_t i = 0; i < salam.size();) {
        std::size_t len = 1;
        while (i + len < salam.size() && (static_cast<unsigned char>(salam[i + len]) & 0xC0) == 0x80) ++len;
        apart += t.width(salam.substr(i, len), 48.0f);
        i += len;
    }
    EXPECT_GT(ar.width, 48.0f * 3.0f);
    EXPECT_LT(ar.width, apart) << "joined letters are narrower than isolated ones";
    // A beh between two others takes its joining form, not the one it has alone.
    const ShapedRun alone = t.shape("ب", 48.0f), joined = t.shape("ببب", 48.0f);
    ASSERT_EQ(joined.glyphs.size(), 3u);
    EXPECT_NE(joined.glyphs[1].glyph, alone.glyphs[0].glyph);
}
