#include "engine/render/text_shaper.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fribidi.h>
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/render/gl_backend.h"

namespace engine {

namespace {

struct LoadedFont {
    std::string path;
    FT_Face face = nullptr;
    hb_font_t* hb = nullptr;
    float ascent = 0.0f;  // at kBakeSize line height, pixels
};

std::uint32_t next_codepoint(std::string_view s, std::size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int extra = (c >= 0xf0) ? 3 : (c >= 0xe0) ? 2 : (c >= 0xc0) ? 1 : 0;
    std::uint32_t cp = c & (0x3f >> extra);
    for (int k = 0; k < extra && i < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3f);
    return cp;
}

}  // namespace

struct TextShaper::Impl {
    FT_Library lib = nullptr;
    std::vector<LoadedFont> fonts;
    int body = -1, display = -1, fallback = -1;
    std::vector<int> more;
    hb_buffer_t* buf = nullptr;
    // Lines shaped at kBakeSize, by face and text.
    std::unordered_map<std::string, ShapedRun> cache;
    std::string key;

    int open(const std::string& path, const char* role) {
        std::error_code ec;
        if (path.empty() || !std::filesystem::exists(path, ec)) {
            log::warning(str("text: ", role, " font ", path.empty() ? "(none given)" : path,
                             " not found; using the next font"));
            return -1;
        }
        for (std::size_t i = 0; i < fonts.size(); ++i)
            if (fonts[i].path == path) return static_cast<int>(i);
        FT_Face face = nullptr;
        if (!lib || FT_New_Face(lib, path.c_str(), 0, &face) != 0 || !face) {
            log::warning(str("text: cannot read the ", role, " font ", path, "; using the next font"));
            return -1;
        }
        // Size the em so that ascender - descender (the line) is kBakeSize pixels.
        const float line_units = static_cast<float>(face->ascender - face->descender);
        const float em_px = line_units > 0 ? kBakeSize * static_cast<float>(face->units_per_EM) / line_units : kBakeSize;
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::lround(em_px)));
        LoadedFont f;
        f.path = path;
        f.face = face;
        f.hb = hb_ft_font_create_referenced(face);
        hb_ft_font_set_load_flags(f.hb, FT_LOAD_NO_HINTING);
        f.ascent = static_cast<float>(face->size->metrics.ascender) / 64.0f;
        fonts.push_back(f);
        return static_cast<int>(fonts.size()) - 1;
    }

    int primary(FontFace face) const {
        int p = face == FontFace::Display ? display : body;
        if (p < 0) p = face == FontFace::Display ? body : display;
        if (p < 0) p = fallback;
        return p >= 0 || more.empty() ? p : more.front();
    }

    bool has(int font, std::uint32_t cp) const { return font >= 0 && FT_Get_Char_Index(fonts[font].face, cp) != 0; }

    // The first font of the chain (primary, fallback, more) that has the character; the
    // primary's missing-glyph box when none has.
    int first_with(int first, std::uint32_t cp) const {
        if (has(first, cp)) return first;
        if (has(fallback, cp)) return fallback;
        for (int f : more)
            if (has(f, cp)) return f;
        return first;
    }

    // Scratch for the bidi pass, kept so that shaping a new line allocates little.
    std::vector<FriBidiChar> cps;
    std::vector<std::size_t> offsets;  // byte offset of each character, then the end
    std::vector<FriBidiCharType> types;
    std::vector<FriBidiBracketType> brackets;
    std::vector<FriBidiLevel> levels;
    struct Span {
        std::size_t begin, end;  // bytes
        int level_or_font;
    };
    std::vector<Span> level_runs, font_runs;

    // Appends the glyphs of bytes [begin, end) of `s`, all in one direction: runs of
    // characters the primary font has, the rest from the fallback (spaces and combining
    // marks stay with the run before them). A right-to-left stretch lays its font runs out
    // last to first, as each comes out of HarfBuzz already in drawing order.
    void shape_range(std::string_view s, std::size_t begin, std::size_t end, bool rtl, int first, ShapedRun& out,
                     float& pen) {
        font_runs.clear();
        std::size_t i = begin;
        while (i < end) {
            const std::size_t at = i;
            const std::uint32_t cp = next_codepoint(s, i);
            const auto cat = hb_unicode_general_category(hb_unicode_funcs_get_default(), cp);
            const bool rides = cp == ' ' || cp == '\t' || cat == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
                               cat == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
            const int want = rides && !font_runs.empty() ? font_runs.back().level_or_font : first_with(first, cp);
            if (font_runs.empty() || want != font_runs.back().level_or_font)
                font_runs.push_back({at, i, want});
            else
                font_runs.back().end = i;
        }
        for (std::size_t k = 0; k < font_runs.size(); ++k) {
            const Span& r = font_runs[rtl ? font_runs.size() - 1 - k : k];
            hb_buffer_clear_contents(buf);
            // The whole line as context, so letters join across a change of font.
            hb_buffer_add_utf8(buf, s.data(), static_cast<int>(s.size()), static_cast<unsigned>(r.begin),
                               static_cast<int>(r.end - r.begin));
            hb_buffer_set_direction(buf, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
            hb_buffer_guess_segment_properties(buf);  // script and language
            hb_shape(fonts[r.level_or_font].hb, buf, nullptr, 0);
            unsigned n = 0;
            hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
            hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
            for (unsigned g = 0; g < n; ++g) {
                ShapedGlyph sg;
                sg.font = r.level_or_font;
                sg.glyph = info[g].codepoint;
                sg.cluster = info[g].cluster;
                sg.x = pen + static_cast<float>(pos[g].x_offset) / 64.0f;
                sg.y = -static_cast<float>(pos[g].y_offset) / 64.0f;
                pen += static_cast<float>(pos[g].x_advance) / 64.0f;
                out.glyphs.push_back(sg);
            }
        }
    }

    // Shapes one line at kBakeSize, in drawing order left to right. A line with right-to-
    // left characters is split by the Unicode bidirectional algorithm into runs of one
    // embedding level, which are reordered for display; its base direction is that of its
    // first strong character.
    ShapedRun shape(std::string_view s, FontFace face) {
        ShapedRun out;
        const int first = primary(face);
        if (first < 0 || s.empty()) return out;
        float pen = 0.0f;
        cps.clear();
        offsets.clear();
        bool any_rtl = false;
        for (std::size_t i = 0; i < s.size();) {
            offsets.push_back(i);
            const std::uint32_t cp = next_codepoint(s, i);
            // Explicit embeddings and isolates count too: they can turn a Latin line round.
            if (!any_rtl && cp >= 0x0590)
                any_rtl = FRIBIDI_IS_RTL(fribidi_get_bidi_type(cp)) || (cp >= 0x202A && cp <= 0x202E) ||
                          (cp >= 0x2066 && cp <= 0x2069);
            cps.push_back(cp);
        }
        offsets.push_back(s.size());
        if (!any_rtl) {
            shape_range(s, 0, s.size(), false, first, out, pen);
            out.width = pen;
            return out;
        }
        const auto n = static_cast<FriBidiStrIndex>(cps.size());
        types.resize(cps.size());
        brackets.resize(cps.size());
        levels.resize(cps.size());
        fribidi_get_bidi_types(cps.data(), n, types.data());
        fribidi_get_bracket_types(cps.data(), n, types.data(), brackets.data());
        FriBidiParType base = FRIBIDI_PAR_ON;
        const FriBidiLevel top = fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data());
        if (top == 0) {  // out of memory: logical order
            shape_range(s, 0, s.size(), false, first, out, pen);
            out.width = pen;
            return out;
        }
        out.rtl = FRIBIDI_IS_RTL(base);
        level_runs.clear();
        for (std::size_t c = 0; c < cps.size(); ++c) {
            if (level_runs.empty() || level_runs.back().level_or_font != levels[c])
                level_runs.push_back({offsets[c], offsets[c + 1], levels[c]});
            else
                level_runs.back().end = offsets[c + 1];
        }
        // Display order: from the highest level down to the lowest odd one, reverse every
        // stretch of runs at that level or above.
        int lowest_odd = 255, highest = 0;
        for (const Span& r : level_runs) {
            highest = std::max(highest, r.level_or_font);
            if (r.level_or_font % 2) lowest_odd = std::min(lowest_odd, r.level_or_font);
        }
        for (int lv = highest; lv >= lowest_odd && lv > 0; --lv) {
            for (std::size_t a = 0; a < level_runs.size();) {
                if (level_runs[a].level_or_font < lv) {
                    ++a;
                    continue;
                }
                std::size_t b = a;
                while (b < level_runs.size() && level_runs[b].level_or_font >= lv) ++b;
                std::reverse(level_runs.begin() + static_cast<std::ptrdiff_t>(a),
                             level_runs.begin() + static_cast<std::ptrdiff_t>(b));
                a = b;
            }
        }
        // shape_range reuses font_runs, not level_runs: walk by index.
        for (std::size_t k = 0; k < level_runs.size(); ++k) {
            const Span r = level_runs[k];
            shape_range(s, r.begin, r.end, r.level_or_font % 2 == 1, first, out, pen);
        }
        out.width = pen;
        return out;
    }
};

TextShaper::Files TextShaper::default_files() {
    const std::string d = asset_dir() + "/fonts/";
    return Files{d + "OpenSans-Regular.ttf", d + "OpenSans-CondBold.ttf", d + "DejaVuSans.ttf",
                 {d + "DroidSansFallbackFull.ttf"}};
}

TextShaper& TextShaper::shared() {
    static TextShaper s(default_files());
    return s;
}

TextShaper::TextShaper(const Files& files) : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    if (FT_Init_FreeType(&m.lib) != 0) {
        log::warning("text: FreeType does not start; texts are not drawn");
        m.lib = nullptr;
    }
    m.buf = hb_buffer_create();
    m.body = m.open(files.body, "body");
    m.display = m.open(files.display, "display");
    m.fallback = m.open(files.fallback, "fallback");
    for (const std::string& f : files.more)
        if (int i = m.open(f, "fallback"); i >= 0) m.more.push_back(i);
    if (m.fonts.empty()) log::warning("text: no font could be read; texts are not drawn");
}

TextShaper::~TextShaper() {
    Impl& m = *impl_;
    hb_buffer_destroy(m.buf);
    for (auto& f : m.fonts) hb_font_destroy(f.hb);  // releases the FreeType face
    if (m.lib) FT_Done_FreeType(m.lib);
}

bool TextShaper::ok() const { return !impl_->fonts.empty(); }

const ShapedRun& TextShaper::shaped(std::string_view utf8, FontFace face) {
    Impl& m = *impl_;
    // One key buffer, reused: drawing a frame's texts allocates nothing once they are cached.
    m.key.assign(1, face == FontFace::Display ? 'D' : 'B');
    m.key.append(utf8);
    auto it = m.cache.find(m.key);
    if (it == m.cache.end()) {
        if (m.cache.size() > 4096) m.cache.clear();  // texts that change every frame (timers)
        it = m.cache.emplace(m.key, m.shape(utf8, face)).first;
    }
    return it->second;
}

ShapedRun TextShaper::shape(std::string_view utf8, float size, FontFace face) {
    ShapedRun r = shaped(utf8, face);
    const float k = size / kBakeSize;
    for (auto& g : r.glyphs) {
        g.x *= k;
        g.y *= k;
    }
    r.width *= k;
    return r;
}

float TextShaper::width(std::string_view utf8, float size, FontFace face) {
    if (impl_->fonts.empty() || utf8.empty()) return 0.0f;
    return shaped(utf8, face).width * size / kBakeSize;
}

namespace {
// Scripts written without spaces: a line may break before any of their characters.
bool breaks_before(std::uint32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x2FFFF);
}
// ...but not before closing punctuation.
bool no_break_before(std::uint32_t cp) {
    return cp == 0x3001 || cp == 0x3002 || cp == 0xFF0C || cp == 0xFF0E || cp == 0xFF01 || cp == 0xFF1F ||
           cp == 0x300D || cp == 0x300F || cp == 0xFF09;
}
}  // namespace

std::vector<TextShaper::LineRange> TextShaper::wrap(std::string_view s, float size, FontFace face, float max_width,
                                                    std::size_t max_lines) {
    std::vector<LineRange> lines;
    std::size_t start = 0;
    while (start <= s.size() && lines.size() < max_lines) {
        const std::size_t nl = s.find('\n', start);
        const std::size_t stop = nl == std::string_view::npos ? s.size() : nl;
        std::size_t ls = start;
        while (lines.size() < max_lines) {
            std::size_t best = stop, next = stop;
            if (max_width > 0 && width(s.substr(ls, stop - ls), size, face) > max_width) {
                best = ls;
                for (std::size_t k = ls; k < stop;) {
                    const std::size_t at = k;
                    const std::uint32_t cp = next_codepoint(s, k);
                    const bool space = cp == ' ';
                    if (!space && !(at > ls && breaks_before(cp) && !no_break_before(cp))) continue;
                    if (width(s.substr(ls, at - ls), size, face) > max_width) break;
                    best = at;
                    next = space ? at + 1 : at;
                }
                if (best == ls) best = next = stop;  // one long word: let it overflow
            }
            lines.push_back({ls, best});
            if (best >= stop) break;
            ls = next;
        }
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

float TextShaper::ascent(float size, FontFace face) const {
    const int f = impl_->primary(face);
    if (f < 0) return size * 0.8f;
    return impl_->fonts[f].ascent * size / kBakeSize;
}

bool TextShaper::render(int font, std::uint32_t glyph, GlyphBitmap& out) const {
    Impl& m = *impl_;
    if (font < 0 || font >= static_cast<int>(m.fonts.size())) return false;
    FT_Face face = m.fonts[font].face;
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_RENDER) != 0) return false;
    const FT_Bitmap& bm = face->glyph->bitmap;
    out.width = static_cast<int>(bm.width);
    out.height = static_cast<int>(bm.rows);
    out.left = face->glyph->bitmap_left;
    out.top = face->glyph->bitmap_top;
    out.alpha.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), 0);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.alpha[static_cast<std::size_t>(y * out.width + x)] = bm.buffer[y * bm.pitch + x];
    return true;
}

std::string TextShaper::font_name(int font) const {
    if (font < 0 || font >= static_cast<int>(impl_->fonts.size())) return {};
    return std::filesystem::path(impl_->fonts[font].path).filename().string();
}

}  // namespace engine
