/*
 * Reads the style table from JSON into a Style and refuses it at the first bad value, with a
 * game::DataError that names the file and the entry. The name lists link JSON keys to the enums by
 * position, both for reading and for name_of. Sections are read in an order that matters: the
 * palette comes before the images, which refer to its colours by name. The caller gets either a
 * complete Style or an exception.
 */
#include "content/ui/ui_style.h"

#include <cctype>
#include <nlohmann/json.hpp>

#include "game/common/table_reader.h"

namespace content::ui {

namespace {

// Must follow the order of Colour: load_style fills palette[i] from name i, and name_of indexes by
// the enum's value. The asserts below compare only the counts, so two swapped names would compile
// and swap their colours. The same holds for the other two lists.
constexpr const char* kColourNames[] = {"backdrop", "panel",  "card",   "bar",  "dim",       "edge",
                                        "button",   "button_hud", "accent", "accent_dark", "danger", "good",
                                        "cash",     "gold",   "text",   "text_dim", "text_disabled", "track",
                                        "fill"};
constexpr const char* kTypeNames[] = {"hero", "title", "heading", "number", "button", "body", "small", "tiny"};
constexpr const char* kSliceNames[] = {"panel", "card", "button", "button_primary", "button_hud", "button_selected",
                                       "shape"};
static_assert(std::size(kColourNames) == static_cast<std::size_t>(Colour::Count));
static_assert(std::size(kTypeNames) == static_cast<std::size_t>(Type::Count));
static_assert(std::size(kSliceNames) == static_cast<std::size_t>(Slice::Count));

// The file being read, for messages (a fixture names itself).
std::string kFile = "ui_style.json";

// Gives 0 to 15, or -1 for a character that is not a hex digit. The cast to unsigned char is
// needed because std::tolower is undefined for negative values, which bytes of non-ASCII text can
// have.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

engine::Vec4 read_colour(game::EntryReader& r, std::string_view field) {
    const std::string s = r.text(field);
    engine::Vec4 c;
    if (!parse_hex_colour(s, c)) r.fail(field, "\"" + s + "\" is not a colour (#RRGGBB or #RRGGBBAA)");
    return c;
}

// A member that must be an object; `where` names its parent in messages ("images").
const nlohmann::json& object_field(const nlohmann::json& parent, const std::string& where, const std::string& name) {
    // An empty `where` means the top level and changes the wording to "section". Otherwise a
    // message reads like: ui_style.json: images: field "card": missing. The result refers into
    // `parent`, which must outlive it.
    auto it = parent.find(name);
    const std::string at = kFile + ": " + (where.empty() ? "section \"" + name + "\"" : where + ": field \"" + name + "\"");
    if (it == parent.end()) throw game::DataError(at + ": missing");
    if (!it->is_object()) throw game::DataError(at + ": expected an object");
    return *it;
}

// Names nothing but the entries the game knows: a misspelt one is refused, not ignored.
template <std::size_t N>
void only_known(const nlohmann::json& obj, const std::string& where, const char* const (&names)[N]) {
    // Needed because the readers look entries up by known name and would pass over an extra one
    // without noticing it.
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        bool known = false;
        for (const char* n : names) known = known || it.key() == n;
        if (!known)
            throw game::DataError(kFile + ": " + (where.empty() ? "section \"" + it.key() + "\"" : where + ": field \"" + it.key() + "\"") +
                                  ": unknown " + (where.empty() ? "section" : "entry"));
    }
}

// The match is exact, including case. There is no return after the loop, so this relies on fail()
// throwing.
std::size_t palette_index(game::EntryReader& r, std::string_view field, const std::string& name) {
    for (std::size_t i = 0; i < std::size(kColourNames); ++i)
        if (name == kColourNames[i]) return i;
    r.fail(field, "\"" + name + "\" is not a palette colour");
}

}  // namespace

const char* name_of(Colour c) { return kColourNames[static_cast<std::size_t>(c)]; }
const char* name_of(Slice s) { return kSliceNames[static_cast<std::size_t>(s)]; }

// Leaves `out` untouched when it returns false. "#3366CC" gives 51, 102 and 204 over 255, that is
// 0.2, 0.4 and 0.8, and alpha keeps its initial 1; a fourth pair replaces that alpha.
bool parse_hex_colour(const std::string& s, engine::Vec4& out) {
    // The two allowed lengths leave whole pairs after the '#', so s[i + 1] below stays inside the
    // string.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    float parts[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (std::size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
        const int hi = hex_digit(s[i]), lo = hex_digit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        parts[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = engine::Vec4(parts[0], parts[1], parts[2], parts[3]);
    return true;
}

Style load_style(const std::filesystem::path& file) {
    // Set first, so that every later message names this file. It is shared state: two loads must
    // not run at the same time.
    kFile = file.filename().string();
    const nlohmann::json root = game::read_table_file(file);
    if (!root.is_object()) throw game::DataError(kFile + ": expected an object at the top");
    Style st;

    {
        game::EntryReader r(kFile, "palette", object_field(root, "", "palette"));
        for (std::size_t i = 0; i < std::size(kColourNames); ++i) st.palette[i] = read_colour(r, kColourNames[i]);
        r.finish();
    }
    {
        const nlohmann::json& types = object_field(root, "", "type");
        // Checked before the entries are read, so a misspelt name is reported as unknown rather
        // than as the right one missing.
        only_known(types, "type", kTypeNames);
        for (std::size_t i = 0; i < std::size(kTypeNames); ++i) {
            game::EntryReader r(kFile, std::string("type.") + kTypeNames[i], object_field(types, "type", kTypeNames[i]));
            const std::string face = r.text("face");
            if (face != "display" && face != "body") r.fail("face", "\"" + face + "\" is neither display nor body");
            st.type[i].face = face == "display" ? Face::Display : Face::Body;
            st.type[i].size = r.integer("size", 8, 160);
            r.finish();
        }
    }
    {
        game::EntryReader r(kFile, "metrics", object_field(root, "", "metrics"));
        st.safe_margin = r.number("safe_margin", 0.0f, 200.0f);
        // Below 48 reference pixels a finger misses.
        st.min_touch = r.number("min_touch", 48.0f, 200.0f);
        // The lower limit is the min_touch just read, so the order counts: with min_touch at 60, a
        // primary_height of 56 is refused.
        st.primary_height = r.number("primary_height", st.min_touch, 300.0f);
        r.finish();
    }
    {
        const nlohmann::json& images = object_field(root, "", "images");
        only_known(images, "images", kSliceNames);
        for (std::size_t i = 0; i < std::size(kSliceNames); ++i) {
            game::EntryReader r(kFile, std::string("images.") + kSliceNames[i], object_field(images, "images", kSliceNames[i]));
            SliceImage& im = st.images[i];
            im.file = r.text("file");
            // A ".." is refused anywhere in the path, even within a file name. The ending is
            // case-sensitive, so ".PNG" fails.
            if (im.file.find("..") != std::string::npos || im.file.front() == '/' || !im.file.ends_with(".png"))
                r.fail("file", "\"" + im.file + "\" must be a .png path inside the asset folder");
            const nlohmann::json& size = r.array("size");
            if (!size.is_array() || size.size() != 2) r.fail("size", "expected [width, height]");
            // Whole pixels: the cast drops a fraction, so 64.9 becomes 64, and the border checks
            // below use that value.
            im.width = static_cast<int>(r.element("size", size[0], "width", 4.0f, 1024.0f));
            im.height = static_cast<int>(r.element("size", size[1], "height", 4.0f, 1024.0f));
            im.scale = r.integer("scale", 1, 4);
            const nlohmann::json& b = r.array("border");
            if (!b.is_array() || b.size() != 4) r.fail("border", "expected [left, bottom, right, top]");
            const char* sides[] = {"left", "bottom", "right", "top"};
            float v[4];
            for (int k = 0; k < 4; ++k) v[k] = r.element("border", b[static_cast<std::size_t>(k)], sides[k], 0.0f, 1024.0f);
            // Stored as x left, y bottom, z right, w top, the order of the JSON array.
            im.border = engine::Vec4(v[0], v[1], v[2], v[3]);
            // The middle must keep at least a texel to stretch.
            if (v[0] + v[2] >= static_cast<float>(im.width)) r.fail("border", "left + right must be below the width");
            // At a height of 64, borders of 32 and 32 are refused, while 32 and 31 leave one row.
            if (v[1] + v[3] >= static_cast<float>(im.height)) r.fail("border", "bottom + top must be below the height");
            im.radius = r.integer("radius", 0, 512);
            // The smallest border sets the limit: with 24, 24, 24 and 20 the radius may be at most
            // 20, so each corner lies wholly in its unstretched part.
            if (static_cast<float>(im.radius) > std::min({v[0], v[1], v[2], v[3]}))
                r.fail("radius", "a corner wider than its border would stretch");
            // The table gives a palette name, not a hex value; the colour is copied, so the image
            // needs no lookup later.
            im.fill = st.palette[palette_index(r, "fill", r.text("fill"))];
            im.edge = st.palette[palette_index(r, "edge", r.text("edge"))];
            im.edge_width = r.integer("edge_width", 0, 64);
            im.shade = r.number("shade", 0.0f, 1.0f);
            r.finish();
        }
    }
    {
        game::EntryReader r(kFile, "states", object_field(root, "", "states"));
        st.pressed_tint = read_colour(r, "pressed");
        st.disabled_tint = read_colour(r, "disabled");
        const std::string sel = r.text("selected");
        bool found = false;
        for (std::size_t i = 0; i < std::size(kSliceNames); ++i)
            if (sel == kSliceNames[i]) {
                // The position in kSliceNames is the enum's value, which is why the list must keep
                // the order of Slice.
                st.selected = static_cast<Slice>(i);
                found = true;
            }
        if (!found) r.fail("selected", "\"" + sel + "\" is not one of the images");
        r.finish();
    }
    {
        game::EntryReader r(kFile, "transitions", object_field(root, "", "transitions"));
        // Short: a panel that takes longer than half a second to arrive feels stuck.
        st.fade_seconds = r.number("fade", 0.0f, 0.5f);
        // Zero is allowed here and for the fade, and means that part is complete at once.
        st.slide_seconds = r.number("slide", 0.0f, 0.5f);
        st.slide_distance = r.number("slide_distance", 0.0f, 200.0f);
        r.finish();
    }
    static constexpr const char* kSections[] = {"palette", "type", "metrics", "images", "states", "transitions"};
    // Runs last, so a misspelt section is reported as the real one missing, and this check catches
    // sections that are purely extra.
    only_known(root, "", kSections);
    return st;
}

}  // namespace content::ui
