#pragma once
// UTF-8 text shaped into positioned glyphs (HarfBuzz) on fonts read by FreeType.
// Two faces: a plain body face and a condensed bold display face for titles and numbers.
// Both fall back, character by character, to a wide-coverage face for the scripts they
// lack, so a translated build needs no code change. Shaped lines are cached.
// A line holding right-to-left text (Arabic, Hebrew) is reordered for display by the
// Unicode bidirectional algorithm (FriBidi); each run is shaped in its own direction and
// script, and the line reports its base direction so that "start" alignment can follow it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class FontFace { Body, Display };

struct ShapedGlyph {
    int font = 0;               // which loaded file (see TextShaper::font_name)
    std::uint32_t glyph = 0;    // glyph id in that font; 0 is the font's "missing" box
    float x = 0.0f, y = 0.0f;   // pen offset from the line's origin, pixels, y down
    std::uint32_t cluster = 0;  // byte offset of its character in the text
};

struct ShapedRun {
    std::vector<ShapedGlyph> glyphs;  // in drawing order, left to right
    float width = 0.0f;  // pixels
    bool rtl = false;    // the line's first strong character is right-to-left: it starts on the right
};

struct GlyphBitmap {
    int width = 0, height = 0;
    int left = 0, top = 0;  // from the pen position to the bitmap's top-left, y up for top
    std::vector<std::uint8_t> alpha;
};

class TextShaper {
public:
    /// Font files; an empty or missing one is skipped with one warning naming it.
    struct Files {
        std::string body, display, fallback;
        std::vector<std::string> more;  // tried after `fallback`, in order (CJK)
    };
    /// The game's fonts in the build's fonts/ folder (copied there from Debian's packages).
    static Files default_files();
    /// The shaper on the game's fonts, loaded on first use.
    static TextShaper& shared();

    explicit TextShaper(const Files& files);
    ~TextShaper();
    TextShaper(const TextShaper&) = delete;
    TextShaper& operator=(const TextShaper&) = delete;

    /// Some face loaded: texts can be drawn.
    bool ok() const;
    /// `size` is the line height in pixels.
    ShapedRun shape(std::string_view utf8, float size, FontFace face = FontFace::Body);
    float width(std::string_view utf8, float size, FontFace face = FontFace::Body);
    /// The line shaped at kBakeSize, from the cache without copying (the renderer scales it).
    /// Valid until the next shaping call.
    const ShapedRun& shaped(std::string_view utf8, FontFace face = FontFace::Body);
    /// Byte ranges [begin, end) of the lines of `utf8`: explicit newlines, then greedy
    /// wrapping to `max_width` (<= 0: none) at spaces (dropped) or before a CJK character.
    /// A word wider than the line overflows it. At most `max_lines` lines.
    struct LineRange {
        std::size_t begin, end;
    };
    std::vector<LineRange> wrap(std::string_view utf8, float size, FontFace face, float max_width,
                                std::size_t max_lines = 64);
    /// Distance from a line's top to its baseline at `size`.
    float ascent(float size, FontFace face = FontFace::Body) const;
    /// The glyph as coverage, rendered for a line height of kBakeSize pixels.
    bool render(int font, std::uint32_t glyph, GlyphBitmap& out) const;
    std::string font_name(int font) const;

    static constexpr float kBakeSize = 48.0f;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
